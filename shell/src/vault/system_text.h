#pragma once

#include <cstring>
#include <string>

namespace orvane::vault {

// The system's text for an errno value, as the error texts carry it.
inline std::string system_text(int code) { return std::strerror(code); }

}
