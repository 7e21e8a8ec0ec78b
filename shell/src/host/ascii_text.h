#pragma once

#include <string>
#include <string_view>

namespace orvane {

// Lower-cases A to Z only, whatever the locale: header names, schemes, host names.
std::string ascii_lower(std::string_view text);

// The text without ASCII white space (space, tab, CR, LF, FF, VT) at either end.
std::string_view trim_ascii(std::string_view text);

}
