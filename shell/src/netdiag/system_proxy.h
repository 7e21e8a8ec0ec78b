#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/result.h"
#include "host/desktop_proxy_settings.h"
#include "host/key_value.h"

namespace orvane::netdiag {

struct SystemProxyDescription {
    std::optional<std::string> effective_proxy; // an absolute URL
    std::vector<KeyValue> rows;
};

// What the automatic configuration (PAC, WPAD) answers for one URL: a proxy list, none for a
// direct connection, or an error text.
using AutomaticProxyResolver = std::function<Result<std::optional<std::string>>(std::string const& url, DesktopProxyConfig const&)>;

// Blocking, possibly for seconds (WPAD lookups, PAC downloads); never fails, failures become rows.
SystemProxyDescription describe_system_proxy(std::string const& url);
SystemProxyDescription describe_system_proxy(
    std::string const& url, DesktopProxySettings settings, AutomaticProxyResolver const& resolve);

// The automatic configuration through libproxy.
Result<std::optional<std::string>> libproxy_proxy_for_url(std::string const& url, DesktopProxyConfig const& config);

}
