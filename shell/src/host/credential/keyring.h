#pragma once

#include <optional>
#include <string>

#include "host/result.h"

namespace orvane {

// Where the user's desktop keeps secrets for this user.
class Keyring {
public:
    virtual ~Keyring() = default;
    // The stored secret, nothing when none is stored; an error when the keyring does not answer.
    virtual Result<std::optional<std::string>> lookup() = 0;
    virtual Result<void> store(std::string const& secret) = 0;
};

}
