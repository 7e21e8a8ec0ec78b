/*
 * Boxes the work on the heap for GLib's C callback, runs it once on the default main context and
 * lets GLib's destroy notification free it.
 */
#include "host/window/main_thread.h"

#include <glib.h>

namespace orvane {

void on_main_thread(std::function<void()> fn)
{
    auto* boxed = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}
