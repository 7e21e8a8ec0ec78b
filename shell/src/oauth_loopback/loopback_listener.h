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
    std::chrono::milliseconds time_limit { std::chrono::minutes(5) };
    // When set, a code or an error with another state is answered like a stray request, so that
    // no other local process can end the user's sign-in with a code of its own.
    std::optional<std::string> expected_state {};
};

// Binds 127.0.0.1 at a port the system picks, starts the listener thread and answers the port
// at once. The thread hands the first request carrying a code or an error, whatever its path, to
// the page as CALLBACK_EVENT (the page checks the state), or announces
// "timeout" when the time limit passes first, unless a newer listener was started since.
Result<uint16_t> start_loopback_listener(App& app, ListenerOptions options);

}
