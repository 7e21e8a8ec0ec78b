/*
 * Answers the page's three event commands. All of them first take the event name from the
 * arguments and check its characters, and refuse with one error if either step fails. Listen and
 * unlisten change no state here; emit passes the payload on to the app's events.
 */
#include "host/plugins/event_plugin.h"

namespace orvane {

namespace {

// Event names the page may use: letters, digits, "-", "/", ":" and "_", as the web-view shells allow.
bool is_valid_event_name(std::string const& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_')
            return false;
    }
    return true;
}

// Points into the request's own JSON, so the result lasts no longer than that. Null covers missing
// arguments, a non-object and an absent or non-string name; a caller that gets a name may
// therefore use request.json() without checking it again.
std::string const* event_name(CommandRequest const& request)
{
    auto const* json = request.json();
    if (!json || !json->is_object() || !json->contains("event") || !(*json)["event"].is_string())
        return nullptr;
    return (*json)["event"].get_ptr<std::string const*>();
}

}

void register_event_plugin(PluginRegistry& plugins, App& app)
{
    // The bridge keeps the page's handlers itself and receives every event; these two confirm the name.
    plugins.add("plugin:event|listen", [](CommandRequest const& request, Responder responder, CommandScope const&) {
        auto const* name = event_name(request);
        if (!name || !is_valid_event_name(*name))
            return responder.error("invalid event name");
        auto const* json = request.json();
        // Sends the page's own handler value back as the result, or null if it gave none.
        responder.json(json->contains("handler") ? (*json)["handler"] : Json(nullptr));
    });
    plugins.add("plugin:event|unlisten", [](CommandRequest const& request, Responder responder, CommandScope const&) {
        auto const* name = event_name(request);
        if (!name || !is_valid_event_name(*name))
            return responder.error("invalid event name");
        responder.json(nullptr);
    });
    plugins.add("plugin:event|emit", [&app](CommandRequest const& request, Responder responder, CommandScope const&) {
        auto const* name = event_name(request);
        if (!name || !is_valid_event_name(*name))
            return responder.error("invalid event name");
        auto const* json = request.json();
        app.events().emit(*name, json->contains("payload") ? (*json)["payload"] : Json(nullptr));
        responder.json(nullptr);
    });
}

}
