#pragma once

#include <string>
#include <string_view>

namespace orvane::net {

// The standard reason phrase of a status ("Not Found"), or empty for a code without one. HTTP/2
// answers carry no phrase, so the response's status text always comes from here.
std::string_view canonical_reason(long status);

// "404 Not Found", or "<unknown status code>" in place of the phrase a code lacks; for messages.
std::string status_with_reason(long status);

}
