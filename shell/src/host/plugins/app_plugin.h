#pragma once

#include <string>

#include "host/plugins/plugin_registry.h"

namespace orvane {

// The application's name and version as the package information reports them.
void register_app_plugin(PluginRegistry& plugins, std::string product_name, std::string version);

}
