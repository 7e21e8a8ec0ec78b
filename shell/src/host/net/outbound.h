#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include "host/net/connect_to.h"
#include "host/net/curl_handles.h"
#include "host/result.h"

namespace orvane::net {

// The rules every outbound client of the shell follows (HTTP plugin, update, diagnosis, speech):
// - proxies come from the process's ProxyEnvironment (HTTPS_PROXY, http_proxy, ALL_PROXY, NO_PROXY...),
//   never from curl's own reading of the environment,
// - server certificates are always verified, against the system store plus ORVANE_EXTRA_CA,
// - ORVANE_CONNECT_TO=host:port:to-host:to-port[,...] sends connections elsewhere, like curl's --connect-to.
// ORVANE_EXTRA_CA names a PEM file of one or more certificates (PEM text itself is taken too).

// A fresh easy handle for `url` (http or https) with the rules above applied; the proxy is the one
// for the URL's scheme. The caller adds the method, its callbacks and anything else of its own; it
// must not replace CURLOPT_CONNECT_TO or CURLOPT_SSL_CTX_FUNCTION.
Result<CurlEasy> new_outbound_handle(std::string const& url);

// For clients that open their own connections (Beast WebSocket): where host:port really goes. The
// TLS server name and the certificate check keep using the original host.
Endpoint connect_target(std::string_view host, uint16_t port);

// For clients with their own TLS context: trusts the system store and ORVANE_EXTRA_CA's authorities;
// fails when ORVANE_EXTRA_CA names no readable certificate. Peer verification itself stays the
// caller's (SSL_VERIFY_PEER and the host name check).
Result<void> trust_outbound_authorities(SSL_CTX* context);

}
