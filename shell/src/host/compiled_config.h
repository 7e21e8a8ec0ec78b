#pragma once

#include "host/command.h"

namespace orvane {

// The compiled-in configuration (config/app.json), parsed once; for the areas that need a setting
// without the whole application context.
Json const& compiled_config();

}
