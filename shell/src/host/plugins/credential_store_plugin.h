#pragma once

#include "host/app.h"
#include "host/plugins/plugin_registry.h"

namespace orvane {

inline constexpr char const* STORE_KEY_COMMAND = "plugin:credential-store|get_store_key";

// get_store_key: the page's key for secret settings, base64 of 32 bytes, created on first use.
void register_credential_store_plugin(PluginRegistry& plugins, App& app);

}
