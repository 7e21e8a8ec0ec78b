#include "host/net/outbound.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include "host/proxy_environment.h"

namespace orvane::net {

namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Read once from the environment; lives as long as the process, as curl handles point into it.
struct OutboundSettings {
    std::vector<ConnectToRule> connect_to;
    std::unique_ptr<curl_slist, SlistFree> connect_to_list;
    std::vector<X509Ptr> extra_authorities;
};

std::string environment(char const* name)
{
    char const* value = std::getenv(name);
    return value ? value : "";
}

std::vector<X509Ptr> read_authorities(std::string const& setting)
{
    std::string pem = setting;
    if (pem.find("-----BEGIN") == std::string::npos) {
        std::ifstream in(setting, std::ios::binary);
        if (!in) {
            std::cerr << "[net] ORVANE_EXTRA_CA: cannot read " << setting << std::endl;
            return {};
        }
        pem.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
    std::vector<X509Ptr> authorities;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        authorities.emplace_back(certificate);
    if (authorities.empty())
        std::cerr << "[net] ORVANE_EXTRA_CA holds no certificate" << std::endl;
    return authorities;
}

OutboundSettings read_settings()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    OutboundSettings settings;
    settings.connect_to = parse_connect_to(environment("ORVANE_CONNECT_TO"));
    curl_slist* list = nullptr;
    for (auto const& rule : settings.connect_to)
        list = curl_slist_append(list, rule.to_curl_entry().c_str());
    settings.connect_to_list.reset(list);
    if (auto extra = environment("ORVANE_EXTRA_CA"); !extra.empty())
        settings.extra_authorities = read_authorities(extra);
    return settings;
}

OutboundSettings const& settings()
{
    static OutboundSettings const instance = read_settings();
    return instance;
}

bool add_extra_authorities(SSL_CTX* context)
{
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (auto const& certificate : settings().extra_authorities) {
        // A certificate already in the store (a cached store seen again) is no failure.
        if (X509_STORE_add_cert(store, certificate.get()) != 1)
            return false;
    }
    return true;
}

// curl has loaded the system store into the context by the time it calls this.
CURLcode add_extra_authorities_for_curl(CURL*, void* ssl_context, void*)
{
    return add_extra_authorities(static_cast<SSL_CTX*>(ssl_context)) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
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
    if (!shared.extra_authorities.empty())
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &add_extra_authorities_for_curl);
    return handle;
}

Endpoint connect_target(std::string_view host, uint16_t port)
{
    return apply_connect_to(settings().connect_to, host, port);
}

Result<void> trust_outbound_authorities(SSL_CTX* context)
{
    if (SSL_CTX_set_default_verify_paths(context) != 1 || !add_extra_authorities(context))
        return make_error("cannot load the trusted certificate authorities");
    return {};
}

}
