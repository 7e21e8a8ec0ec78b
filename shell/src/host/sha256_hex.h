#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The SHA-256 of the bytes in lower-case hexadecimal, as the page's vault index keeps it.
std::string sha256_hex(std::string_view bytes);

}
