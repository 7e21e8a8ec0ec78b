#pragma once

namespace orvane::netdiag {

// Exports the system proxy into the environment before any HTTP client exists.
void apply_system_proxy_at_startup();

}
