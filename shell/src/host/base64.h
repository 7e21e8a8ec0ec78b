#pragma once

#include <string>
#include <string_view>

#include "host/result.h"

namespace orvane {

// Strict standard base64: the "+/" alphabet, canonical "=" padding required, no whitespace and no
// stray bits after the last byte. Failures carry the decoder messages the page tests for, such as
// "Invalid symbol 33, offset 2." or "Invalid padding".
Result<std::string> decode_base64(std::string_view text);

// Standard base64 with "=" padding, which decode_base64 reads back.
std::string encode_base64(std::string_view bytes);

}
