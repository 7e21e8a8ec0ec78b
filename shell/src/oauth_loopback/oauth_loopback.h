#pragma once

#include <optional>
#include <string>

#include "host/app.h"
#include "host/result.h"

namespace orvane::oauth_loopback {

// Starts the sign-in redirect listener on 127.0.0.1 and answers its port. Given the state the
// page put into the authorisation address, redirects with any other state are turned away.
Result<Json> oauth_loopback_start(App& app, std::optional<std::string> expected_state = std::nullopt);

}
