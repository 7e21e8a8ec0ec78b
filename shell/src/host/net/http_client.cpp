/*
 * Carries out HTTP requests through libcurl, reading either just the response head or also a
 * successful body, handed piece by piece to a sink. build checks a given proxy address up front;
 * fetch_head and fetch both go through perform, which uses a Transfer of its own for each request.
 * While curl runs, on_header and on_body fill that Transfer, and they end a transfer early by
 * answering 0. perform then reads its flags to tell a wanted stop from a failure.
 */
#include "host/net/http_client.h"

#include <cstdlib>

#include <curl/curl.h>

#include "host/ascii_text.h"
#include "host/net/curl_handles.h"
#include "host/net/error_chain.h"
#include "host/net/outbound.h"

namespace orvane::net {

namespace {

// Nineteen digits always fit into 64 bits, so the sum cannot overflow. A sign, a blank or any
// other character makes the whole text invalid.
std::optional<uint64_t> unsigned_decimal(std::string_view text)
{
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

// What one transfer has seen so far; the callbacks write it, perform() reads it afterwards.
struct Transfer {
    CURL* curl { nullptr };
    bool follow_redirects { false };
    bool head_only { false };
    HttpClient::BodySink const* sink { nullptr };
    ResponseHead head;
    bool head_complete { false };
    // Set when a callback ends the transfer on purpose, since curl reports that as a write error
    // too.
    bool stopped_after_head { false };
    std::optional<Error> sink_error;
};

// curl calls this once per header line; answering anything but the full length aborts the
// transfer.
size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response begins (after a redirect or an interim 1xx answer).
        transfer.head = ResponseHead {};
        transfer.head_complete = false;
        auto blank = line.find(' ');
        // The three characters after the first blank are the status: "HTTP/1.1 404 Not Found"
        // gives 404.
        if (blank != std::string_view::npos)
            transfer.head.status = std::strtol(std::string(line.substr(blank + 1, 3)).c_str(), nullptr, 10);
        return length;
    }
    auto content = trim_ascii(line);
    if (content.empty()) {
        // An empty line closes the head. After an interim answer, or a redirect being followed,
        // another head is expected, so this one is not marked complete.
        long status = transfer.head.status;
        bool interim = status >= 100 && status < 200;
        bool followed = transfer.follow_redirects && status >= 300 && status < 400;
        if (!interim && !followed) {
            transfer.head_complete = true;
            if (transfer.head_only) {
                transfer.stopped_after_head = true;
                return 0;
            }
        }
        return length;
    }
    auto colon = content.find(':');
    if (colon == std::string_view::npos)
        return length;
    auto name = ascii_lower(trim_ascii(content.substr(0, colon)));
    auto value = trim_ascii(content.substr(colon + 1));
    // A malformed length leaves content_length unset, and only the first Via header is kept.
    if (name == "content-length")
        transfer.head.content_length = unsigned_decimal(value);
    else if (name == "via" && !transfer.head.via)
        transfer.head.via = std::string(value);
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t length = size * count;
    long status = transfer.head.status;
    if (status < 200 || status > 299) {
        // The body of an error answer is never read.
        transfer.stopped_after_head = true;
        // perform still answers the head as a success here, so a 404 reaches the caller as a
        // status, not as an Error.
        return 0;
    }
    if (transfer.sink && *transfer.sink) {
        if (auto error = (*transfer.sink)(std::string_view(data, length), transfer.head)) {
            // Kept aside because curl itself will only report a write error; perform returns this
            // one instead.
            transfer.sink_error = std::move(error);
            return 0;
        }
    }
    return length;
}

}

Result<HttpClient> HttpClient::build(ClientOptions options)
{
    if (options.proxy_mode == ProxyMode::Given) {
        CurlUrl parsed(curl_url());
        // The flag lets the parser accept schemes it would refuse as a URL, such as socks5, and
        // leaves the decision to the list below. An address without a scheme fails here, as no
        // default is asked for.
        auto code = curl_url_set(parsed.get(), CURLUPART_URL, options.proxy.c_str(), CURLU_NON_SUPPORT_SCHEME);
        if (code != CURLUE_OK)
            return make_error(error_chain_text({ "invalid proxy address", { curl_url_strerror(code) } }));
        char* raw_scheme = nullptr;
        curl_url_get(parsed.get(), CURLUPART_SCHEME, &raw_scheme, 0);
        CurlText scheme(raw_scheme);
        static std::string_view const USABLE[] = { "http", "https", "socks4", "socks4a", "socks5", "socks5h" };
        std::string name = scheme ? ascii_lower(scheme.get()) : "";
        bool usable = false;
        for (auto candidate : USABLE)
            usable = usable || name == candidate;
        if (!usable)
            return make_error(error_chain_text({ "invalid proxy address", { "unsupported proxy scheme: " + name } }));
    }
    return HttpClient(std::move(options));
}

Result<ResponseHead> HttpClient::fetch_head(std::string const& url) const { return perform(url, nullptr); }

Result<ResponseHead> HttpClient::fetch(std::string const& url, BodySink const& sink) const { return perform(url, &sink); }

Result<ResponseHead> HttpClient::perform(std::string const& url, BodySink const* sink) const
{
    auto curl = new_outbound_handle(url);
    if (!curl)
        return make_error("error building the request: " + curl.error().message);
    Transfer transfer;
    transfer.curl = curl->get();
    transfer.follow_redirects = m_options.follow_redirects;
    // Without a sink, on_header stops the transfer as soon as the final head is complete.
    transfer.head_only = sink == nullptr;
    transfer.sink = sink;

    char error_text[CURL_ERROR_SIZE] = {};
    CURL* handle = curl->get();
    // curl writes its detailed message here; the buffer starts empty, so a failure without details
    // can be told apart below.
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, m_options.user_agent.c_str());
    if (m_options.timeout.count() > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Keeps a proxy's answer to CONNECT away from on_header, which would take its status line and
    // headers for the response's own.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (m_options.follow_redirects) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    }
    if (m_options.https_only) {
        // The first option covers the requested address, the second those that redirects lead to.
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    // The handle comes with the environment's proxy; the diagnosis also tries none and a given one.
    if (m_options.proxy_mode != ProxyMode::FromEnvironment) {
        // An empty proxy makes curl connect directly even if the environment names one. The empty
        // NOPROXY drops the exceptions, so a given proxy is used for every host.
        curl_easy_setopt(handle, CURLOPT_PROXY, m_options.proxy_mode == ProxyMode::Given ? m_options.proxy.c_str() : "");
        curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    }

    CURLcode code = curl_easy_perform(handle);
    // Checked before the code, because a refusal by the sink also ends in CURLE_WRITE_ERROR.
    if (transfer.sink_error)
        return *transfer.sink_error;
    // A write error counts as success only if a callback asked for the stop.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.stopped_after_head)) {
        if (!transfer.head_complete) {
            // Headers without their closing blank line only happen on a broken answer.
            return make_error(error_chain_text({ "error sending request for url (" + url + ")", { "incomplete response head" } }));
        }
        // Falls back to curl's own reading when no status could be taken from the status line.
        if (transfer.head.status == 0)
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.head.status);
        return transfer.head;
    }
    ErrorChain chain;
    // A complete head means the failure came while the body was being read, otherwise before that.
    chain.message = transfer.head_complete ? "error reading the response body of " + url : "error sending request for url (" + url + ")";
    if (error_text[0])
        chain.causes.push_back(error_text);
    // The general text follows the detailed one; error_chain_text drops it when the line already
    // ends with it.
    chain.causes.push_back(curl_easy_strerror(code));
    return make_error(error_chain_text(chain));
}

Result<void> check_url(std::string const& url)
{
    CurlUrl parsed(curl_url());
    // Only parses the address, without connecting. With no flags set, a missing scheme or one this
    // libcurl does not support is an error.
    if (auto code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); code != CURLUE_OK)
        return make_error(curl_url_strerror(code));
    return {};
}

}
