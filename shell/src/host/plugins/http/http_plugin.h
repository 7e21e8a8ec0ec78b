#pragma once

#include <string>

#include "host/app.h"
#include "host/plugins/plugin_registry.h"

namespace orvane {

// fetch, fetch_send, fetch_read_body, fetch_cancel and fetch_cancel_body: the page's road to any
// server. Requests carry `page_origin` as their Origin unless they say otherwise, and share one
// cookie jar kept in the local data folder.
void register_http_plugin(PluginRegistry& plugins, App& app, std::string page_origin);

}
