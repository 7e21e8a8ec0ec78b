#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/asio/ssl/context.hpp>

#include "host/net/connect_to.h"
#include "host/result.h"

// For outbound clients that open their own sockets (the transcription WebSocket) instead of
// taking a curl handle from host/net/outbound.h. They follow the same rules, but read
// ORVANE_CONNECT_TO and ORVANE_EXTRA_CA at each connection rather than once per process, so
// successive connections (and tests) may point at different servers.
namespace orvane::net {

// Where a connection to host:port really goes. The TLS server name and the certificate check
// keep using the original host.
Endpoint outbound_target(std::string_view host, uint16_t port);

// A client context that verifies servers against the system's trusted roots plus the authority in
// ORVANE_EXTRA_CA (a PEM file, or the PEM text itself).
Result<boost::asio::ssl::context> client_tls_context();

// Sends the host as the TLS server name and makes the handshake fail unless the certificate is
// for that host (or that address, for a literal IP).
Result<void> verify_server_name(SSL* connection, std::string const& host);

}
