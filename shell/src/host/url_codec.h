#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Decodes %XX escapes; invalid UTF-8 in the result is replaced by U+FFFD. "+" stays "+".
std::string percent_decode(std::string_view text);

bool is_valid_utf8(std::string_view text);

// Replaces every byte sequence that is not valid UTF-8 by U+FFFD.
std::string sanitize_utf8(std::string_view text);

}
