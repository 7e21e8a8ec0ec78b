#pragma once

#include "host/desktop_services.h"

namespace orvane {

// Reads the desktop clipboard's text; done runs once it has arrived. Call on the GTK main thread.
void read_desktop_clipboard_text(ClipboardTextDone done);

}
