#pragma once

#include <string>

#include "host/result.h"

namespace orvane {

// Opens a URL or path with the system's handler (xdg-open, started with an argument vector).
// With ORVANE_OPENER_LOG set, appends the target to that file instead.
Result<void> open_with_system(std::string const& target);

}
