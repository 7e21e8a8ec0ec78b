#pragma once

#include <string_view>

namespace orvane {

// Whole-text glob match: "*" any run of characters (separators included), "?" any one character.
bool glob_matches(std::string_view pattern, std::string_view text);

}
