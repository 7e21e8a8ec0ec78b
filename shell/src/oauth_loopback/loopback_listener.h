#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/app.h"
#include "host/result.h"

namespace orvane::oauth_loopback {

inline constexpr char const* CALLBACK_EVENT = "oauth-loopback-callback";

struct ListenerOptions {
    // When set, a redirect carrying another state is turned away and the listener keeps waiting.
    std::optional<std::string> expected_state;
    std::chrono::milliseconds time_limit { std::chrono::minutes(5) };
};

// Binds 127.0.0.1 at a port the system picks, starts the listener thread and answers the port
// at once. The thread hands one sign-in redirect to the page as CALLBACK_EVENT, or announces
// "timeout" when the time limit passes first, unless a newer listener was started since.
Result<uint16_t> start_loopback_listener(App& app, ListenerOptions options);

}
