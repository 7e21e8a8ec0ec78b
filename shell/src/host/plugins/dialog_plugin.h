#pragma once

#include <filesystem>

#include "host/app.h"
#include "host/plugins/plugin_registry.h"

namespace orvane {

// open and save: the desktop's file chooser in window mode; in browser mode the answers of the
// dialog script (empty path: none, so every dialog is cancelled).
void register_dialog_plugin(PluginRegistry& plugins, App& app, std::filesystem::path script_file);

}
