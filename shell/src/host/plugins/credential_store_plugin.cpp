#include "host/plugins/credential_store_plugin.h"

#include <memory>

#include "host/credential/credential_store.h"
#include "host/credential/secret_service_keyring.h"

namespace orvane {

void register_credential_store_plugin(PluginRegistry& plugins, App& app)
{
    auto store = std::make_shared<CredentialStore>(app.paths().config_dir, std::make_unique<SecretServiceKeyring>());
    // The keyring may take a while over D-Bus (or ask to unlock): blocking work.
    plugins.add(
        STORE_KEY_COMMAND,
        [store](CommandRequest const&, Responder responder, CommandScope const&) {
            auto key = store->store_key();
            if (!key)
                return responder.error(key.error().message);
            responder.json(*key);
        },
        Runs::Blocking);
}

}
