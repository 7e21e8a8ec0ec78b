#pragma once

#include <string>

#include "host/command.h"
#include "host/result.h"

namespace orvane::commands {

// Home-screen widgets exist only in the mobile shells; the snapshot is dropped.
Result<Json> widget_update(std::string const& json);

}
