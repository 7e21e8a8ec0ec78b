#pragma once

#include <string>
#include <string_view>

namespace orvane::vault {

// Lowercase hexadecimal SHA-256 of the bytes: the hash the page keeps for a file's text, which it
// computes over the text's UTF-8 bytes, so both agree for every file the shell reads as text.
std::string sha256_hex(std::string_view bytes);

}
