/*
 * Registers two immediate commands that answer with the version and the product name, each handler
 * keeping its own copy of the string given at registration.
 */
#include "host/plugins/app_plugin.h"

namespace orvane {

void register_app_plugin(PluginRegistry& plugins, std::string product_name, std::string version)
{
    plugins.add("plugin:app|version", [version](CommandRequest const&, Responder responder, CommandScope const&) {
        responder.json(version);
    }, Runs::Immediate);
    plugins.add("plugin:app|name", [product_name](CommandRequest const&, Responder responder, CommandScope const&) {
        responder.json(product_name);
    }, Runs::Immediate);
}

}
