#pragma once

#include <string>
#include <string_view>

#include "host/result.h"

namespace orvane::vault {

// Standard base64 with canonical padding: the length a multiple of four, "=" only at the end, and
// no bits set beyond the last byte. The error names what is wrong and where.
Result<std::string> decode_base64(std::string_view text);

}
