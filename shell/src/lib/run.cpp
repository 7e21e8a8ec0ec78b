#include "lib/run.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <openssl/rand.h>

#include "host/app.h"
#include "host/browser/browser_port.h"
#include "host/browser/browser_server.h"
#include "host/instance_lock.h"
#include "host/plugins/app_plugin.h"
#include "host/plugins/clipboard_plugin.h"
#include "host/plugins/credential_store_plugin.h"
#include "host/plugins/dialog_plugin.h"
#include "host/plugins/event_plugin.h"
#include "host/plugins/http/http_plugin.h"
#include "host/plugins/opener_plugin.h"
#include "host/plugins/sql/sql_plugin.h"
#include "host/router.h"
#include "host/window_module.h"
#include "lib/app_context.h"
#include "lib/dispatcher.h"
#include "lib/migrations.h"
#include "lib/setup.h"
#include "netdiag/proxy_bootstrap.h"
#include "stt/rt_state.h"
#include "stt/stt_commands.h"
#include "vault/vault_commands.h"

namespace orvane {

namespace {

constexpr int FATAL_EXIT = 101;
constexpr int IN_USE_EXIT = 102;

int fatal(std::string const& message)
{
    std::cerr << message << std::endl;
    return FATAL_EXIT;
}

bool environment_is_set(char const* name)
{
    char const* value = std::getenv(name);
    return value && *value;
}

std::string environment_value(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

bool use_browser_mode()
{
    if (char const* forced = std::getenv("ORVANE_BROWSER"); forced && std::string(forced) == "1")
        return true;
    return !environment_is_set("DISPLAY") && !environment_is_set("WAYLAND_DISPLAY");
}

std::string random_token()
{
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    static char const* const HEX = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token.push_back(HEX[byte >> 4]);
        token.push_back(HEX[byte & 15]);
    }
    return token;
}

// The port ORVANE_PORT names (0 for any free one), or none when it is not set.
Result<std::optional<uint16_t>> requested_port()
{
    char const* value = std::getenv("ORVANE_PORT");
    if (!value || !*value)
        return std::optional<uint16_t> {};
    try {
        size_t used = 0;
        int port = std::stoi(value, &used);
        if (used == std::string(value).size() && port >= 0 && port <= 65535)
            return std::optional<uint16_t> { static_cast<uint16_t>(port) };
    } catch (std::exception const&) {
    }
    return make_error(std::string("ORVANE_PORT is not a port: ") + value);
}

// ORVANE_PORT fixes the port; without it the page keeps the address of the earlier runs.
Result<BrowserPort> listen_browser_port(BrowserServer& server, std::optional<uint16_t> fixed, std::filesystem::path const& data_dir)
{
    auto listen = [&server](uint16_t wanted) { return server.listen(wanted); };
    if (!fixed)
        return listen_on_remembered_port(data_dir, listen);
    auto bound = listen(*fixed);
    if (!bound)
        return bound.error();
    return BrowserPort { *bound, std::nullopt };
}

// Plugins in their start order; each registers its commands on the router. A plugin that cannot
// start fails the start.
Result<void> register_plugins(Router& router, App& app, AppContext const& context, std::vector<sql::Migration> const& migrations)
{
    register_event_plugin(router.plugins(), app);
    register_app_plugin(router.plugins(), context.product_name, context.version);
    register_http_plugin(router.plugins(), app, router.guard().origin);
    // The vault is the source of truth: a database made anew is filled from it at the page's start.
    auto rebuild_from_vault = [&app](std::filesystem::path const& damaged) {
        if (auto marked = vault::mark_database_rebuild(app, damaged); !marked)
            std::cerr << "[sql] vault 재구성 표시 실패: " << marked.error().message << std::endl;
    };
    auto databases = register_sql_plugin(router.plugins(), app, { { APP_DATABASE_URL, migrations } }, context.plugin_config, rebuild_from_vault);
    if (!databases)
        return databases.error();
    app.set_app_database({ *databases, APP_DATABASE_URL });
    register_opener_plugin(router.plugins());
    register_dialog_plugin(router.plugins(), app, environment_value("ORVANE_DIALOG_SCRIPT"));
    register_clipboard_plugin(router.plugins(), app);
    register_credential_store_plugin(router.plugins(), app);
    return {};
}

int run_browser_mode(App& app, AppContext& context, stt::RtState& rt_state, std::vector<sql::Migration> const& migrations)
{
    auto port = requested_port();
    if (!port)
        return fatal("running the application failed: " + port.error().message);
    std::string token = random_token();
    if (token.empty())
        return fatal("running the application failed: no random token");

    boost::asio::io_context io;
    // The guard names the bound port, so it is set once the server listens.
    Router router(app, *context.assets, context.authority, RequestGuard {});
    BrowserServer server(io, router, app.events());
    auto bound = listen_browser_port(server, *port, app.paths().data_dir);
    if (!bound)
        return fatal("running the application failed: " + bound.error().message);
    if (bound->busy)
        std::cerr << "[browser] port " << *bound->busy << " of the earlier runs is busy; listening on " << bound->port
                  << " for this run: the page keeps its stored data (chats, view settings, last folder) per address, so it starts without them" << std::endl;
    std::string host = "127.0.0.1:" + std::to_string(bound->port);
    router.set_guard({ token, host, "http://" + host });
    if (auto started = register_plugins(router, app, context, migrations); !started)
        return fatal("running the application failed: " + started.error().message);
    router.set_own_commands([&app, &rt_state](CommandRequest request, Responder responder) {
        return invoke_dispatcher(app, rt_state, std::move(request), std::move(responder));
    });

    // Listen for the stop signals before anyone learns the address, so a quick stop ends cleanly.
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    // Requests already taken are still answered before the loop ends.
    signals.async_wait([&io, &server, &app](boost::system::error_code, int) {
        app.runtime().stop_requested();
        server.stop([&io] { io.stop(); });
    });
    server.start();
    std::cout << "ORVANE_URL=http://" << host << "/#token=" << token << std::endl;
    setup_app(app);
    io.run();
    // Answers still coming must find the transport alive, even if no one reads them any more.
    app.runtime().shutdown();
    return 0;
}

int run_window_mode(WindowModule const& module, App& app, AppContext& context, stt::RtState& rt_state, std::vector<sql::Migration> const& migrations)
{
    RequestGuard guard { std::nullopt, "localhost", PAGE_ORIGIN };
    Router router(app, *context.assets, context.authority, guard);
    WindowOptions options { context.main_window, context.window_icon_rgba, app.paths().data_dir / ".window-state.json",
        app.paths().local_data_dir / "webview" };
    auto window = module.create(app, router, options);
    // The view starts loading first: its web process comes up while the plugins start and the
    // database migrates. Its requests wait in GTK's queue until the loop runs, after the setup.
    window->open();
    netdiag::apply_system_proxy_at_startup();
    if (auto started = register_plugins(router, app, context, migrations); !started)
        return fatal("running the application failed: " + started.error().message);
    router.set_own_commands([&app, &rt_state](CommandRequest request, Responder responder) {
        return invoke_dispatcher(app, rt_state, std::move(request), std::move(responder));
    });
    setup_app(app);
    window->run();
    app.runtime().shutdown();
    return 0;
}

// A second start on a folder in use would run two writers over one database and one notes folder.
int refuse_folder_in_use(std::filesystem::path const& folder)
{
    std::string message = "이미 실행 중인 프로그램이 같은 데이터 폴더를 쓰고 있어 시작하지 않습니다. 열려 있는 창을 사용하세요.\n("
        + folder.string() + ")";
    std::cerr << message << std::endl;
    if (!use_browser_mode()) {
        if (auto module = load_window_module(); module && (*module)->initialise())
            (*module)->show_error(message);
    }
    return IN_USE_EXIT;
}

}

int run()
{
    auto const migrations = app_migrations();

    auto paths = resolve_app_paths();
    if (!paths)
        return fatal("running the application failed: " + paths.error().message);
    auto lock = InstanceLock::acquire(paths->data_dir);
    if (!lock)
        return fatal("running the application failed: " + lock.error().message);
    if (lock->outcome() == InstanceLock::Outcome::InUse)
        return refuse_folder_in_use(paths->data_dir);
    // Declared first: tasks use the speech state until the runtime has stopped.
    stt::RtState rt_state;
    App app(*paths);
    app.runtime().before_stop([&rt_state] { stt::stt_rt_stop(rt_state); });

    auto context = build_app_context_on_builder_thread();
    if (!context)
        return fatal(context.error().message);
    for (auto const& pattern : context->asset_scope_patterns) {
        if (auto allowed = app.asset_scope().allow_pattern(pattern, app.paths().data_dir); !allowed)
            return fatal("running the application failed: " + allowed.error().message);
    }

    if (use_browser_mode()) {
        netdiag::apply_system_proxy_at_startup();
        return run_browser_mode(app, *context, rt_state, migrations);
    }
    // Only window mode loads GTK and WebKit, which come with the window module.
    auto window_module = load_window_module();
    if (!window_module)
        return fatal("running the application failed: " + window_module.error().message);
    if (auto display = (*window_module)->initialise(); !display)
        return fatal("running the application failed: " + display.error().message);
    return run_window_mode(**window_module, app, *context, rt_state, migrations);
}

}
