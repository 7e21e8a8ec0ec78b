/*
 * Answers the page's request for clipboard text through the app's read_clipboard_text hook; an
 * unset hook and a clipboard without text end in the same error, so the page has one case to
 * handle.
 */
#include "host/plugins/clipboard_plugin.h"

namespace orvane {

namespace {

constexpr char const* EMPTY_CLIPBOARD = "the clipboard holds no text";

}

void register_clipboard_plugin(PluginRegistry& plugins, App& app)
{
    plugins.add("plugin:clipboard-manager|read_text", [&app](CommandRequest const&, Responder responder, CommandScope const&) {
        if (!app.read_clipboard_text)
            return responder.error(EMPTY_CLIPBOARD);
        app.read_clipboard_text([responder](std::optional<std::string> text) {
            if (!text)
                return responder.error(EMPTY_CLIPBOARD);
            responder.json(*text);
        });
    });
}

}
