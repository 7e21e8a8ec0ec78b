#pragma once

#include <string>
#include <string_view>

namespace orvane::update {

inline constexpr char const* UPDATE_TARGET = "linux";
inline constexpr char const* UPDATE_ARCH = "x86_64";
// The key of this build's entry under a release's "platforms".
inline constexpr char const* UPDATE_PLATFORM_KEY = "linux-x86_64";

// The server base with white space trimmed from both ends and every trailing "/" removed.
std::string clean_base(std::string_view base);

// The update server's answer for this build, under a cleaned base.
std::string update_endpoint(std::string const& clean_base);

}
