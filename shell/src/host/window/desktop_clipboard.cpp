/*
 * Asks GTK for the clipboard text without waiting. The callback travels as a heap copy that the
 * completion handler takes back and frees; no text arrives as nullopt.
 */
#include "host/window/desktop_clipboard.h"

#include <memory>

#include <gtk/gtk.h>

namespace orvane {

void read_desktop_clipboard_text(ClipboardTextDone done)
{
    auto* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_request_text(
        clipboard,
        [](GtkClipboard*, gchar const* text, gpointer data) {
            std::unique_ptr<ClipboardTextDone> callback(static_cast<ClipboardTextDone*>(data));
            (*callback)(text ? std::optional<std::string>(text) : std::nullopt);
        },
        new ClipboardTextDone(std::move(done)));
}

}
