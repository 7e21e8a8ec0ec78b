#pragma once

#include <functional>
#include <optional>
#include <string>

#include "host/app.h"
#include "host/assets/asset_lookup.h"
#include "host/authority/command_authority.h"
#include "host/http_message.h"
#include "host/plugins/plugin_registry.h"

namespace orvane {

// Who may talk to the shell: the page's own host and origin and, in browser mode, the run's token.
struct RequestGuard {
    std::optional<std::string> token; // none in window mode, where only our web view reaches the scheme
    std::string host;                 // "127.0.0.1:<port>" or "localhost"
    std::string origin;               // "http://127.0.0.1:<port>" or "orvane://localhost"
};

// The program's own commands; answers false, having answered nothing, for a name it does not know.
using OwnCommandHandler = std::function<bool(CommandRequest, Responder)>;

inline constexpr char const* IPC_PREFIX = "/__ipc/";
inline constexpr char const* ASSET_PREFIX = "/__asset/";
inline constexpr char const* EVENTS_PATH = "/__ipc/events";
inline constexpr char const* BRIDGE_SCRIPT_PATH = "/__ipc/bridge.js";

// One router behind both transports: page assets, the bridge script, commands and local files.
class Router {
public:
    Router(App& app, AssetLookup const& assets, CommandAuthority authority, RequestGuard guard);

    void set_own_commands(OwnCommandHandler handler) { m_own_commands = std::move(handler); }
    // Browser mode learns its host only once the port is bound.
    void set_guard(RequestGuard guard) { m_guard = std::move(guard); }
    RequestGuard const& guard() const { return m_guard; }
    PluginRegistry& plugins() { return m_plugins; }

    // A 403 answer when the request must not run, nothing when it may.
    std::optional<HttpResponse> refusal(HttpRequest const& request) const;

    // Answers through reply exactly once; command answers may come later from another thread.
    void handle(HttpRequest request, HttpReply reply);

    // Runs a command without HTTP around it (events plugin, tests), as the main window's page.
    void invoke(CommandRequest request, Responder responder);

private:
    bool is_foreign_origin(HttpRequest const& request) const;
    void serve_command(HttpRequest request, HttpReply reply);
    // Runs a command the authority has admitted, with its scope.
    void run(CommandRequest request, Responder responder, CommandScope scope);
    HttpResponse serve_local_file(std::string_view encoded_path) const;

    App& m_app;
    AssetLookup const& m_assets;
    CommandAuthority m_authority;
    RequestGuard m_guard;
    OwnCommandHandler m_own_commands;
    PluginRegistry m_plugins;
};

HttpResponse to_http_response(CommandAnswer const& answer);

}
