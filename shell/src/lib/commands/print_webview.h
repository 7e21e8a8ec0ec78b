#pragma once

#include "host/app.h"
#include "host/command.h"
#include "host/result.h"

namespace orvane::commands {

// Hands the window's page to the print dialog and answers at once, before anything is printed.
Result<Json> print_webview(App& app);

}
