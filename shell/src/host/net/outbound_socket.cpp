#include "host/net/outbound_socket.h"

#include <cstdlib>

#include <boost/asio/ip/address.hpp>
#include <openssl/x509v3.h>

namespace orvane::net {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

}

std::vector<ConnectRule> parse_connect_rules(std::string_view text)
{
    std::vector<ConnectRule> rules;
    for (auto entry : split(text, ',')) {
        auto fields = split(entry, ':');
        // Entries that are not four fields are skipped rather than guessed at.
        if (fields.size() != 4)
            continue;
        rules.push_back({ std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), std::string(fields[3]) });
    }
    return rules;
}

ConnectTarget apply_connect_rules(std::vector<ConnectRule> const& rules, std::string const& host, std::string const& port)
{
    for (auto const& rule : rules) {
        if ((rule.host.empty() || rule.host == host) && (rule.port.empty() || rule.port == port))
            return { rule.to_host.empty() ? host : rule.to_host, rule.to_port.empty() ? port : rule.to_port };
    }
    return { host, port };
}

ConnectTarget outbound_target(std::string const& host, std::string const& port)
{
    char const* value = std::getenv("ORVANE_CONNECT_TO");
    if (!value || !*value)
        return { host, port };
    return apply_connect_rules(parse_connect_rules(value), host, port);
}

Result<boost::asio::ssl::context> client_tls_context()
{
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
    boost::system::error_code error;
    context.set_default_verify_paths(error);
    if (error)
        return make_error("system certificates: " + error.message());
    if (char const* extra = std::getenv("ORVANE_EXTRA_CA"); extra && *extra) {
        context.load_verify_file(extra, error);
        if (error)
            return make_error(std::string("ORVANE_EXTRA_CA ") + extra + ": " + error.message());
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
