#pragma once

#include "host/app.h"
#include "host/plugins/plugin_registry.h"

namespace orvane {

// read_text: the desktop clipboard in window mode. The page may not write the clipboard through the
// shell, so browser mode's own clipboard stays empty and answers as an empty clipboard does; the
// page then falls back to the browser's clipboard.
void register_clipboard_plugin(PluginRegistry& plugins, App& app);

}
