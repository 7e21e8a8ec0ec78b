#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "host/proxy_environment.h"
#include "host/result.h"

namespace orvane::netdiag {

// The maker's server when the user has chosen none.
inline constexpr char const* DEFAULT_SERVER_ADDRESS = "https://note.lumora.example/";
inline constexpr std::chrono::seconds SYSTEM_PROXY_WAIT { 3 };

// Exports the system proxy into the environment before any HTTP client exists.
void apply_system_proxy_at_startup();

// The effective system proxy for the default server; may block for long.
using SystemProxyLookup = std::function<std::optional<std::string>()>;

// The bootstrap with its parts given: unless a proxy variable is set, a detached worker looks the
// proxy up and exports it, and the caller waits for its answer at most `wait`. Fails only when the
// worker cannot be started. The environment and the lookup must outlive the worker.
Result<void> bootstrap_system_proxy(
    ProxyEnvironment& environment, SystemProxyLookup lookup, std::chrono::nanoseconds wait, std::ostream& log);

}
