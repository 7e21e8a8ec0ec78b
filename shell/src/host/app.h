#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/asset_scope.h"
#include "host/desktop_services.h"
#include "host/event_hub.h"
#include "host/paths.h"
#include "host/result.h"
#include "host/runtime.h"

namespace orvane {

namespace sql {
class Databases;
}

// The database the page keeps its rows in, once the SQL plugin has opened it.
struct AppDatabase {
    std::shared_ptr<sql::Databases> databases;
    std::string url;
};

// What the running application offers its commands and plugins: folders, events to the page,
// the asset scope, the executors, restart and the window's own services.
class App {
public:
    explicit App(AppPaths paths)
        : m_paths(std::move(paths))
    {
    }

    AppPaths const& paths() const { return m_paths; }
    EventHub& events() { return m_events; }
    AssetScope& asset_scope() { return m_asset_scope; }
    Runtime& runtime() { return m_runtime; }

    // Starts the program again with the same environment; returns only when that fails.
    Error restart();
    // Replaces how restart starts the program again; tests use it so the test binary is not replaced.
    void set_restart_handler(std::function<Error()> handler) { m_restart_handler = std::move(handler); }
    // Keeps what must survive a restart (the window's geometry); called from any thread.
    void set_before_restart(std::function<void()> save) { m_before_restart = std::move(save); }

    // Keeps a background service (the vault watcher) until the application ends. Services go first,
    // so none of them outlives the event hub it reports through.
    void keep_service(std::shared_ptr<void> service) { m_services.push_back(std::move(service)); }
    // The same, from the given executable: after an update has replaced the file, /proc/self/exe
    // still names the old, deleted one.
    Error restart_into(std::filesystem::path const& executable);

    // Commands that record a file beside writing it (the vault index) reach the page's rows here;
    // empty until the SQL plugin has started.
    AppDatabase const& app_database() const { return m_app_database; }
    void set_app_database(AppDatabase database) { m_app_database = std::move(database); }

    // Set by the window transport; browser mode has no window to print.
    std::function<Result<void>()> print_page;
    // Set by the window transport: the desktop's file chooser and clipboard. Browser mode has neither.
    FileDialogHandler show_file_dialog;
    ClipboardTextReader read_clipboard_text;

private:
    AppPaths m_paths;
    EventHub m_events;
    AssetScope m_asset_scope;
    Runtime m_runtime;
    AppDatabase m_app_database;
    std::function<Error()> m_restart_handler;
    std::function<void()> m_before_restart;
    std::vector<std::shared_ptr<void>> m_services; // last, so destroyed first
};

}
