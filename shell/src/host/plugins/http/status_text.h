#pragma once

#include <string_view>

namespace orvane::http {

// The standard reason phrase of a status ("Not Found"), or empty for a code without one. HTTP/2
// answers carry no phrase, so the response's status text always comes from here.
std::string_view canonical_reason(long status);

}
