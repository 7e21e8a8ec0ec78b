/*
 * Loads the embedded window module on first use and keeps the outcome, a failure included, for
 * later callers.
 */
#include "host/window_module.h"

#include <mutex>

#include "host/assets/embedded_assets.h"
#include "host/memory_module.h"

namespace orvane {

Result<WindowModule const*> load_window_module()
{
    static std::once_flag once;
    static Result<WindowModule const*> loaded = make_error("the window module was not loaded");
    // Concurrent first callers wait here until loaded holds its final value, so no one reads the
    // placeholder error.
    std::call_once(once, [] {
        auto entry = load_memory_module("window_module.so", embedded_file("window_module.so"), WINDOW_MODULE_ENTRY);
        if (!entry) {
            loaded = entry.error();
            return;
        }
        loaded = reinterpret_cast<WindowModuleEntry>(*entry)();
    });
    return loaded;
}

}
