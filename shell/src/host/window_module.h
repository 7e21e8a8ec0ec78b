#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/result.h"
#include "host/window/window_config.h"

namespace orvane {

class App;
class Router;

inline constexpr char const* PAGE_SCHEME = "orvane";
inline constexpr char const* PAGE_ORIGIN = "orvane://localhost";

struct WindowOptions {
    WindowConfig config;
    std::string_view icon_rgba;
    std::filesystem::path state_file;   // window geometry, restored over the configured size
    std::filesystem::path web_data_dir; // the web view's persistent storage
};

// The window as the rest of the program sees it. GTK and WebKit stay behind it, in the window module.
class Window {
public:
    virtual ~Window() = default;

    virtual void open() = 0;
    virtual void on_page_loaded(std::function<void()> callback) = 0;
    // Runs an async function body in the page; done gets its JSON-encoded result or the script's error.
    virtual void call_script(std::string const& body, std::function<void(Result<std::string>)> done) = 0;
    // Runs GTK's loop until the window closes.
    virtual void run() = 0;
    virtual void quit() = 0;
};

// What the window module hands the executable. Both come out of one build, so they agree on these types.
struct WindowModule {
    // Initialises GTK; fails where no display can be opened.
    Result<void> (*initialise)();
    std::unique_ptr<Window> (*create)(App& app, Router& router, WindowOptions options);
    // Shows a message box and returns once the user closes it; for a start that cannot go on.
    void (*show_error)(std::string const& message);
};

// The module's one entry, looked up by this name.
inline constexpr char const* WINDOW_MODULE_ENTRY = "orvane_window_module";
using WindowModuleEntry = WindowModule const* (*)();

// Loads the window module compiled into this executable, and with it GTK and WebKit, which browser
// mode never maps. Loaded once; later calls answer the same module.
Result<WindowModule const*> load_window_module();

}
