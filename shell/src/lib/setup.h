#pragma once

#include "host/app.h"

namespace orvane {

// Runs once the window exists: starts the vault watcher and lets the page load the vault's
// attachments. Never fails the start; its own failures are printed.
void setup_app(App& app);

}
