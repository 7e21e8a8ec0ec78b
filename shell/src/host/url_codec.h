#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Decodes %XX escapes; invalid UTF-8 in the result is replaced by U+FFFD. "+" stays "+".
std::string percent_decode(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The length of UTF-8 text in UTF-16 code units, the page's string length: four-byte characters
// take two.
size_t utf16_length(std::string_view utf8);

// The bytes of the first `units` UTF-16 code units of valid UTF-8 text; npos when the text ends
// first or the last character would be cut in half.
size_t utf16_prefix_bytes(std::string_view utf8, size_t units);

// Replaces every byte sequence that is not valid UTF-8 by U+FFFD.
std::string sanitize_utf8(std::string_view text);

}
