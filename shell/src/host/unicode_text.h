#pragma once

#include <string_view>

#include "host/url_codec.h"

namespace orvane {

// The byte length of the Unicode white-space character at the start of the text, or 0.
size_t white_space_length_at(std::string_view text);

// Trims Unicode white space from both ends, as the page's trim() does.
std::string_view trim_white_space(std::string_view text);
bool is_blank(std::string_view text);

}
