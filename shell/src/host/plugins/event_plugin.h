#pragma once

#include "host/app.h"
#include "host/plugins/plugin_registry.h"

namespace orvane {

// listen, unlisten and emit: events the page sends reach every page's listeners, its own too.
void register_event_plugin(PluginRegistry& plugins, App& app);

}
