#pragma once

#include "host/desktop_services.h"

typedef struct _GtkWindow GtkWindow;

namespace orvane {

// Shows the desktop's file chooser over parent; done runs once the user has chosen or cancelled.
// Call on the GTK main thread.
void run_file_chooser(GtkWindow* parent, FileDialogRequest const& request, FileDialogDone done);

}
