#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::oauth_loopback {

// The query of the request's target (the second token of "METHOD TARGET VERSION"): everything
// after its first "?", still percent-encoded; empty when there is none.
std::string request_query(std::string_view request);

// The decoded value of the first parameter named exactly `name` ("+" is a space), or nothing.
std::optional<std::string> query_param(std::string_view query, std::string_view name);

}
