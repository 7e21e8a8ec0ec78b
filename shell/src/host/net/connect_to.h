#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::net {

// One entry of ORVANE_CONNECT_TO, read the way curl's --connect-to reads "HOST:PORT:TO-HOST:TO-PORT":
// an empty HOST or PORT matches any, an empty TO-HOST or TO-PORT keeps the original.
struct ConnectToRule {
    std::string host;
    std::string port;
    std::string to_host;
    std::string to_port;

    std::string to_curl_entry() const;
};

// Comma-separated entries; malformed ones are left out.
std::vector<ConnectToRule> parse_connect_to(std::string_view value);

struct Endpoint {
    std::string host;
    uint16_t port { 0 };
    bool operator==(Endpoint const&) const = default;
};

// The first rule that matches decides, as in curl.
Endpoint apply_connect_to(std::vector<ConnectToRule> const& rules, std::string_view host, uint16_t port);

}
