/*
 * Builds curl handles and prepares TLS contexts from one shared set of outbound settings. On each
 * call settings() compares the two environment variables with the newest set, parses a new set
 * when either text differs, and hands out a reference to it. new_outbound_handle puts the proxy,
 * certificate and redirection options on a fresh handle, connect_target applies the same
 * redirection rules to a host and port, and trust_outbound_authorities loads the same certificates
 * into a caller's context. A mutex guards the list of sets, and stored sets are not edited.
 */
#include "host/net/outbound.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "host/owned_handle.h"
#include "host/proxy_environment.h"

namespace orvane::net {

namespace {

using X509Ptr = OwnedHandle<X509, X509_free>;
using BioPtr = OwnedHandle<BIO, BIO_free>;

// Read from the environment, and again whenever ORVANE_CONNECT_TO or ORVANE_EXTRA_CA has changed,
// so successive clients (and tests) may point at different servers.
struct OutboundSettings {
    std::string connect_to_text;
    std::string extra_ca_text;
    std::vector<ConnectToRule> connect_to;
    CurlList connect_to_list;
    std::vector<X509Ptr> extra_authorities;
    std::optional<std::string> extra_ca_problem;
};

std::string environment(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

// Text containing a PEM header is parsed as it stands; anything else is taken as a file path. An
// unreadable file or a text without a certificate is recorded in extra_ca_problem rather than
// returned, so curl handles can still be built.
void read_authorities(OutboundSettings& settings)
{
    std::string pem = settings.extra_ca_text;
    if (pem.find("-----BEGIN") == std::string::npos) {
        std::ifstream in(settings.extra_ca_text, std::ios::binary);
        if (!in) {
            settings.extra_ca_problem = "ORVANE_EXTRA_CA: cannot read " + settings.extra_ca_text;
            return;
        }
        pem.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The BIO reads straight from pem without copying, so pem has to stay alive and unchanged
    // until the loop ends.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    // Each successful read advances the BIO and hands over ownership of one certificate: a bundle
    // of three yields three entries, then a null result ends the loop.
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        settings.extra_authorities.emplace_back(certificate);
    if (settings.extra_authorities.empty())
        settings.extra_ca_problem = "ORVANE_EXTRA_CA holds no certificate";
}

std::unique_ptr<OutboundSettings> read_settings(std::string connect_to_text, std::string extra_ca_text)
{
    auto settings = std::make_unique<OutboundSettings>();
    settings->connect_to_text = std::move(connect_to_text);
    settings->extra_ca_text = std::move(extra_ca_text);
    settings->connect_to = parse_connect_to(settings->connect_to_text);
    curl_slist* list = nullptr;
    for (auto const& rule : settings->connect_to)
        list = curl_slist_append(list, rule.to_curl_entry().c_str());
    settings->connect_to_list.reset(list);
    if (!settings->extra_ca_text.empty())
        read_authorities(*settings);
    // Printed once for each set read, not once per request. trust_outbound_authorities later
    // returns the same text as an error, while new_outbound_handle goes on with the system store.
    if (settings->extra_ca_problem)
        std::cerr << "[net] " << *settings->extra_ca_problem << std::endl;
    return settings;
}

OutboundSettings const& settings()
{
    static std::once_flag curl_ready;
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    static std::mutex mutex;
    // Earlier settings are kept: handles made from them still point into them.
    static std::vector<std::unique_ptr<OutboundSettings>> made;
    std::lock_guard lock(mutex);
    auto connect_to = environment("ORVANE_CONNECT_TO");
    auto extra_ca = environment("ORVANE_EXTRA_CA");
    // Only the variables' texts are compared, so a changed file behind the same ORVANE_EXTRA_CA
    // path is not read again.
    if (made.empty() || made.back()->connect_to_text != connect_to || made.back()->extra_ca_text != extra_ca)
        made.push_back(read_settings(std::move(connect_to), std::move(extra_ca)));
    return *made.back();
}

bool add_extra_authorities(SSL_CTX* context, OutboundSettings const& settings)
{
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (auto const& certificate : settings.extra_authorities) {
        // A certificate already in the store (a cached store seen again) is no failure.
        if (X509_STORE_add_cert(store, certificate.get()) != 1)
            return false;
    }
    return true;
}

// curl has loaded the system store into the context by the time it calls this.
CURLcode add_extra_authorities_for_curl(CURL*, void* ssl_context, void* settings)
{
    return add_extra_authorities(static_cast<SSL_CTX*>(ssl_context), *static_cast<OutboundSettings const*>(settings))
        ? CURLE_OK
        : CURLE_SSL_CACERT_BADFILE;
}

}

Result<CurlEasy> new_outbound_handle(std::string const& url)
{
    auto const& shared = settings();
    CurlEasy handle(curl_easy_init());
    if (!handle)
        return make_error("cannot create an HTTP client");
    CURL* easy = handle.get();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // An empty proxy keeps curl from reading the environment itself.
    auto proxy = ProxyEnvironment::process().choice_for(std::string_view(url).substr(0, url.find(':')));
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    if (shared.connect_to_list)
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, shared.connect_to_list.get());
    if (!shared.extra_authorities.empty()) {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &add_extra_authorities_for_curl);
        // curl keeps this bare pointer and passes it to the callback at connection time. It stays
        // valid because each set is its own heap object, which growth of the vector does not move.
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &shared);
    }
    return handle;
}

Endpoint connect_target(std::string_view host, uint16_t port)
{
    return apply_connect_to(settings().connect_to, host, port);
}

// The recorded problem is checked first, so an unusable ORVANE_EXTRA_CA fails here instead of
// leaving only the system roots trusted.
Result<void> trust_outbound_authorities(SSL_CTX* context)
{
    auto const& shared = settings();
    if (shared.extra_ca_problem)
        return make_error(*shared.extra_ca_problem);
    if (SSL_CTX_set_default_verify_paths(context) != 1 || !add_extra_authorities(context, shared))
        return make_error("cannot load the trusted certificate authorities");
    return {};
}

}
