/*
 * Prepares the TLS side of connections made without curl: client_tls_context builds a verifying
 * context, and verify_server_name then sets the expected peer on a single connection, which has to
 * happen before its handshake.
 */
#include "host/net/outbound_socket.h"

#include <boost/asio/ip/address.hpp>
#include <openssl/x509v3.h>

#include "host/net/outbound.h"

namespace orvane::net {

Result<boost::asio::ssl::context> client_tls_context()
{
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
    if (auto trusted = trust_outbound_authorities(context.native_handle()); !trusted)
        return trusted.error();
    context.set_verify_mode(boost::asio::ssl::verify_peer);
    return context;
}

Result<void> verify_server_name(SSL* connection, std::string const& host)
{
    boost::system::error_code not_an_address;
    boost::asio::ip::make_address(host, not_an_address);
    if (!not_an_address) {
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(connection), host.c_str()) != 1)
            return make_error("TLS: cannot check the address " + host);
        return {};
    }
    if (SSL_set_tlsext_host_name(connection, host.c_str()) != 1 || SSL_set1_host(connection, host.c_str()) != 1)
        return make_error("TLS: cannot check the host name " + host);
    return {};
}

}
