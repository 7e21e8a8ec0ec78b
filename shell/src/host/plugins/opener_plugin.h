#pragma once

#include "host/plugins/plugin_registry.h"

namespace orvane {

// open_url: addresses inside the opener's URL scope go to the system's handler.
void register_opener_plugin(PluginRegistry& plugins);

}
