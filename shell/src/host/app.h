#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/asset_scope.h"
#include "host/event_hub.h"
#include "host/paths.h"
#include "host/result.h"
#include "host/runtime.h"

namespace orvane {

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
    // The same, from the given executable: after an update has replaced the file, /proc/self/exe
    // still names the old, deleted one.
    Error restart_into(std::filesystem::path const& executable);

    // Set by the window transport; browser mode has no window to print.
    std::function<Result<void>()> print_page;

private:
    AppPaths m_paths;
    EventHub m_events;
    AssetScope m_asset_scope;
    Runtime m_runtime;
};

}
