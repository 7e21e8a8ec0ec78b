#pragma once

#include <string>

#include "host/app.h"
#include "host/result.h"

namespace orvane::oauth_loopback {

// Starts the sign-in redirect listener on 127.0.0.1 and answers its port; only a redirect that
// carries `state` ends it.
Result<Json> oauth_loopback_start(App& app, std::string state);

}
