#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/ssl/context.hpp>

#include "host/result.h"

// For outbound clients that open their own sockets instead of going through curl. They apply the
// same two test variables that the curl-based client hands to curl: ORVANE_CONNECT_TO and
// ORVANE_EXTRA_CA.
namespace orvane::net {

struct ConnectTarget {
    std::string host;
    std::string port;
};

// One "host:port:to_host:to_port" entry; an empty field matches any host or port (from side) or
// keeps the original one (to side), as curl's --connect-to does.
struct ConnectRule {
    std::string host;
    std::string port;
    std::string to_host;
    std::string to_port;
};

std::vector<ConnectRule> parse_connect_rules(std::string_view text);
ConnectTarget apply_connect_rules(std::vector<ConnectRule> const& rules, std::string const& host, std::string const& port);

// Where a connection to host:port really goes, after ORVANE_CONNECT_TO. The TLS server name and
// certificate check keep using the original host.
ConnectTarget outbound_target(std::string const& host, std::string const& port);

// A client context that verifies servers against the system's trusted roots plus the authority in
// ORVANE_EXTRA_CA. The server's name is checked per connection (verify_server_name).
Result<boost::asio::ssl::context> client_tls_context();

// Sends the host as the TLS server name and makes the handshake fail unless the certificate is
// for that host (or that address, for a literal IP).
Result<void> verify_server_name(SSL* connection, std::string const& host);

}
