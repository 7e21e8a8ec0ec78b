#pragma once

#include "host/credential/keyring.h"

namespace orvane {

// The Secret Service of the desktop session, through libsecret: one item holding the settings
// store key in the default collection.
class SecretServiceKeyring final : public Keyring {
public:
    Result<std::optional<std::string>> lookup() override;
    Result<void> store(std::string const& secret) override;
};

}
