#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "host/command.h"
#include "host/net/curl_handles.h"
#include "host/result.h"

namespace orvane::http {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

struct ProxySetting {
    std::string url;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::string no_proxy;
};

// The page's `clientConfig`; `danger` is read nowhere, as certificates are always verified.
struct FetchRequest {
    std::string method;
    std::string url;
    HeaderPairs headers; // names in lower case
    std::optional<std::string> body;
    std::optional<long> connect_timeout_ms;
    std::optional<long> max_redirections;
    std::optional<ProxySetting> proxy_all;
    std::optional<ProxySetting> proxy_http;
    std::optional<ProxySetting> proxy_https;

    std::string const* header(std::string const& lower_name) const;
};

Result<FetchRequest> parse_fetch_request(Json const& client_config);

// What the shell adds to every request that does not say otherwise.
struct RequestDefaults {
    std::string origin;
    std::string user_agent;
};

// Sets method, headers, body, connect time-out and the request's own proxy on a handle made for its
// URL. The returned list must outlive the transfer.
CurlList apply_request(CURL* easy, FetchRequest const& request, RequestDefaults const& defaults);

// The request of the next hop after a redirect to `location` (absolute) with `status`: 303, and 301
// or 302 after a POST, turn into a body-less GET; credentials stay behind when the origin changes.
FetchRequest redirected_request(FetchRequest request, long status, std::string const& location);

}
