// The window module's one entry: the executable finds it by name once it has loaded the module.

#include "host/window/window_shell.h"

extern "C" orvane::WindowModule const* orvane_window_module()
{
    using namespace orvane;
    static WindowModule const module {
        &WindowShell::initialise,
        [](App& app, Router& router, WindowOptions options) -> std::unique_ptr<Window> {
            return std::make_unique<WindowShell>(app, router, std::move(options));
        },
        &WindowShell::show_error,
    };
    return &module;
}
