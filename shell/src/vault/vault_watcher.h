#pragma once

#include "host/app.h"

namespace orvane::vault {

// Watches the vault root recursively and emits "vault-changed" until the program ends.
void start_vault_watcher(App& app);

}
