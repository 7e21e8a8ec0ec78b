#pragma once

#include <string_view>

namespace orvane::git_report {

// Drops Unicode white space (as UTF-8) from both ends; pasted addresses often carry some,
// the ideographic space of Korean input included.
std::string_view trim_white_space(std::string_view text);

}
