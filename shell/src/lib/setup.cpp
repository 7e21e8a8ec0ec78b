/*
 * Starts the vault watcher before resolving the root, so that call is made even without one, then
 * opens the attachments folder to the page.
 */
#include "lib/setup.h"

#include <iostream>

#include "vault/vault_root.h"
#include "vault/vault_watcher.h"

namespace orvane {

void setup_app(App& app)
{
    vault::start_vault_watcher(app);
    auto root = vault::resolve_vault_root(app.paths());
    if (!root)
        return;
    if (auto allowed = app.asset_scope().allow_directory_recursive(*root / "attachments"); !allowed)
        std::cerr << "[vault] 첨부 asset scope 등록 실패: " << allowed.error().message << std::endl;
}

}
