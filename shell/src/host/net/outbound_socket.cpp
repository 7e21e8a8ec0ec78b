#include "host/net/outbound_socket.h"

#include <cstdlib>

#include <boost/asio/ip/address.hpp>
#include <openssl/x509v3.h>

namespace orvane::net {

Endpoint outbound_target(std::string_view host, uint16_t port)
{
    char const* rules = std::getenv("ORVANE_CONNECT_TO");
    return apply_connect_to(parse_connect_to(rules ? rules : ""), host, port);
}

Result<boost::asio::ssl::context> client_tls_context()
{
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
    boost::system::error_code error;
    context.set_default_verify_paths(error);
    if (error)
        return make_error("system certificates: " + error.message());
    if (char const* extra = std::getenv("ORVANE_EXTRA_CA"); extra && *extra) {
        std::string_view value(extra);
        if (value.find("-----BEGIN") != std::string_view::npos)
            context.add_certificate_authority(boost::asio::buffer(value.data(), value.size()), error);
        else
            context.load_verify_file(extra, error);
        if (error)
            return make_error(std::string("ORVANE_EXTRA_CA: ") + error.message());
    }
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
