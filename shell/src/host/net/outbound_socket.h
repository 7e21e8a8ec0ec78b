#pragma once

#include <string>

#include <boost/asio/ssl/context.hpp>

#include "host/result.h"

// For outbound clients that open their own sockets (the transcription WebSocket) instead of
// taking a curl handle from host/net/outbound.h; connect_target there says where they connect.
namespace orvane::net {

// A client context that verifies servers against the system's trusted roots plus the authority in
// ORVANE_EXTRA_CA (a PEM file, or the PEM text itself).
Result<boost::asio::ssl::context> client_tls_context();

// Sends the host as the TLS server name and makes the handshake fail unless the certificate is
// for that host (or that address, for a literal IP).
Result<void> verify_server_name(SSL* connection, std::string const& host);

}
