/*
 * Sends single HTTP requests through libcurl, using the proxy, redirect and timeout options given
 * when the client was built. HttpClient::build() rejects unusable proxy addresses; fetch_head()
 * and fetch() both go through perform(), which opens a fresh curl handle per call. During the
 * transfer on_header() and on_body() record what arrives in a Transfer on perform()'s stack, and
 * they may stop curl on purpose by returning 0. Afterwards perform() tells such a wanted stop from
 * a real failure and returns either the response head or one error text.
 */
#include "netdiag/outbound_http.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "host/proxy_environment.h"
#include "netdiag/error_chain.h"

namespace orvane::netdiag {

namespace {

// These deleters let unique_ptr release curl's objects on every return path; each kind needs its
// own curl function.
struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlUrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};

void initialise_curl_once()
{
    // The global setup has to finish before the first handle is made. call_once makes threads that
    // arrive together wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string ascii_lower(std::string_view text)
{
    std::string lower;
    // The cast matters because std::tolower is undefined for negative char values.
    for (char c : text)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return lower;
}

// Carriage return and line feed count as space here, which is how on_header() recognises the blank
// line "\r\n".
std::string_view trim_ascii(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<uint64_t> unsigned_decimal(std::string_view text)
{
    // Nineteen digits reach at most 9999999999999999999, which is below the 64-bit limit of
    // 18446744073709551615, so the loop cannot overflow. Longer numbers are refused even if they
    // would fit.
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

// Adds the test authority named by ORVANE_EXTRA_CA to the ones curl has already loaded.
CURLcode add_extra_authority(CURL*, void* ssl_context, void* pem_path)
{
    auto* file = std::fopen(static_cast<char const*>(pem_path), "r");
    if (!file)
        return CURLE_SSL_CACERT_BADFILE;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
    bool added = false;
    // The file may hold several certificates. The loop ends at the first read that yields none,
    // which is also how the end of the file shows.
    while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) {
        // The call stands left of the ||, so it still runs for later certificates once one has
        // been added.
        added = X509_STORE_add_cert(store, certificate) == 1 || added;
        // The store holds its own reference, so this one has to be released.
        X509_free(certificate);
    }
    std::fclose(file);
    // One accepted certificate is enough; with none, the error code makes curl abandon the
    // connection.
    return added ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// What one transfer has seen so far; the callbacks write it, perform() reads it afterwards.
struct Transfer {
    CURL* curl { nullptr };
    bool follow_redirects { false };
    bool head_only { false };
    HttpClient::BodySink const* sink { nullptr };
    ResponseHead head;
    // Set at the blank line that closes the final response's headers, not at that of an interim
    // answer.
    bool head_complete { false };
    // Marks a stop made on purpose, since curl reports it with the same CURLE_WRITE_ERROR as a
    // real write failure.
    bool stopped_after_head { false };
    // Kept here because a curl callback can return only a byte count, not an error.
    std::optional<Error> sink_error;
};

// curl calls this once per header line, without a terminating null. Returning anything but the
// full length aborts the transfer.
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
        // Takes the three characters after the first blank: "HTTP/1.1 404 Not Found" gives 404. A
        // status line without a blank leaves the status at 0.
        if (blank != std::string_view::npos)
            transfer.head.status = std::strtol(std::string(line.substr(blank + 1, 3)).c_str(), nullptr, 10);
        return length;
    }
    auto content = trim_ascii(line);
    if (content.empty()) {
        long status = transfer.head.status;
        // After a 1xx answer the real response is still to come, so its blank line must not
        // complete the head.
        bool interim = status >= 100 && status < 200;
        bool followed = transfer.follow_redirects && status >= 300 && status < 400;
        if (!interim && !followed) {
            transfer.head_complete = true;
            // No body is wanted, so the transfer is cut off here. The request is still an ordinary
            // GET, and the flag has to be set before returning 0 so that perform() counts this as
            // success.
            if (transfer.head_only) {
                transfer.stopped_after_head = true;
                return 0;
            }
        }
        return length;
    }
    // Splitting at the first colon keeps later ones in the value: "Via: 1.1 gate:8080" gives "1.1
    // gate:8080".
    auto colon = content.find(':');
    if (colon == std::string_view::npos)
        return length;
    auto name = ascii_lower(trim_ascii(content.substr(0, colon)));
    auto value = trim_ascii(content.substr(colon + 1));
    // A malformed length such as "12a" leaves no value. A repeated content-length replaces the
    // earlier one, whereas the first via is kept.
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
    // Because this counts as a wanted stop, fetch() returns a 404 as a normal head and not as an
    // error, so callers have to check the status.
    if (status < 200 || status > 299) {
        // The body of an error answer is never read.
        transfer.stopped_after_head = true;
        return 0;
    }
    // The sink gets the body in pieces as they arrive, together with the head. An empty sink lets
    // the body download and drops it.
    if (transfer.sink && *transfer.sink) {
        if (auto error = (*transfer.sink)(std::string_view(data, length), transfer.head)) {
            transfer.sink_error = std::move(error);
            return 0;
        }
    }
    return length;
}

std::string scheme_of(std::string const& url)
{
    auto end = url.find("://");
    return end == std::string::npos ? std::string() : ascii_lower(url.substr(0, end));
}

}

Result<HttpClient> HttpClient::build(ClientOptions options)
{
    // The proxy text is checked only in this mode, the only one in which perform() uses it.
    if (options.proxy_mode == ProxyMode::Given) {
        std::unique_ptr<CURLU, CurlUrlFree> parsed(curl_url());
        // The flag lets the parser accept schemes curl does not know, so the list below decides
        // and the error can name the scheme.
        auto code = curl_url_set(parsed.get(), CURLUPART_URL, options.proxy.c_str(), CURLU_NON_SUPPORT_SCHEME);
        if (code != CURLUE_OK)
            return make_error(error_chain_text({ "invalid proxy address", { curl_url_strerror(code) } }));
        // If curl_url_get fails, this stays null, the name becomes empty and the address is
        // refused below.
        char* raw_scheme = nullptr;
        curl_url_get(parsed.get(), CURLUPART_SCHEME, &raw_scheme, 0);
        std::unique_ptr<char, CurlTextFree> scheme(raw_scheme);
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
    initialise_curl_once();
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl)
        return make_error("error building the request: curl_easy_init failed");
    Transfer transfer;
    transfer.curl = curl.get();
    transfer.follow_redirects = m_options.follow_redirects;
    transfer.head_only = sink == nullptr;
    transfer.sink = sink;

    // Starts empty so that the error path can tell whether curl wrote any details into it.
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    // Keeps curl from using signals for its timeouts, which would be unsafe with several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, m_options.user_agent.c_str());
    // Zero or a negative timeout leaves curl's default, which sets no limit on the whole transfer.
    if (m_options.timeout.count() > 0)
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.timeout.count()));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    // Without this, a proxy's "200" answer to CONNECT would reach on_header() like a real
    // response, and a head-only request would stop before the server was ever asked.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (m_options.follow_redirects) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    }
    // Both options are needed: the first covers the requested URL, the second the targets of
    // redirects.
    if (m_options.https_only) {
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }

    // Proxies are chosen here from ProxyEnvironment, so curl never reads the environment itself.
    std::string proxy;
    std::string no_proxy;
    if (m_options.proxy_mode == ProxyMode::FromEnvironment) {
        auto choice = ProxyEnvironment::process().choice_for(scheme_of(url));
        proxy = choice.proxy;
        no_proxy = choice.no_proxy;
    } else if (m_options.proxy_mode == ProxyMode::Given) {
        proxy = m_options.proxy;
    }
    // Both options are set in every mode, including None, because curl falls back to its own
    // environment lookup when they are left unset.
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, no_proxy.c_str());

    // curl does not copy this list, so it has to live until the transfer ends and is declared
    // outside the if.
    std::unique_ptr<curl_slist, CurlListFree> connect_to;
    // A comma-separated list of curl's HOST:PORT:CONNECT-HOST:CONNECT-PORT entries. They change
    // where the connection goes, while the URL and the host name in the request stay the same.
    if (char const* redirects = std::getenv("ORVANE_CONNECT_TO"); redirects && *redirects) {
        std::string_view rest(redirects);
        while (!rest.empty()) {
            auto comma = rest.find(',');
            auto entry = trim_ascii(rest.substr(0, comma));
            // Ownership passes to the append call and returns with the new list head. curl copies
            // the text, so the temporary string may go.
            if (!entry.empty())
                connect_to.reset(curl_slist_append(connect_to.release(), std::string(entry).c_str()));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to.get());
    }
    // curl stores only the pointer given as callback data, so this copy has to outlive
    // curl_easy_perform.
    std::string extra_authority;
    if (char const* pem = std::getenv("ORVANE_EXTRA_CA"); pem && *pem) {
        extra_authority = pem;
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, add_extra_authority);
        curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, extra_authority.data());
    }

    CURLcode code = curl_easy_perform(handle);
    // Checked before the curl code, because a sink's refusal also shows up as a write error and
    // would hide the sink's own message.
    if (transfer.sink_error)
        return *transfer.sink_error;
    // A write error counts as success only when a callback stopped the transfer on purpose.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.stopped_after_head)) {
        if (!transfer.head_complete) {
            // Headers without their closing blank line only happen on a broken answer.
            return make_error(error_chain_text({ "error sending request for url (" + url + ")", { "incomplete response head" } }));
        }
        // Falls back to curl's own reading when on_header() found no status number in the status
        // line.
        if (transfer.head.status == 0)
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &transfer.head.status);
        return transfer.head;
    }
    ErrorChain chain;
    // A complete head means the failure came later, while the body was being read.
    chain.message = transfer.head_complete ? "error reading the response body of " + url : "error sending request for url (" + url + ")";
    // The detailed text comes first when there is one, then curl's general phrase for the code.
    if (error_text[0])
        chain.causes.push_back(error_text);
    chain.causes.push_back(curl_easy_strerror(code));
    return make_error(error_chain_text(chain));
}

std::string status_with_reason(long status)
{
    static std::pair<long, char const*> const REASONS[] = { { 100, "Continue" }, { 101, "Switching Protocols" },
        { 102, "Processing" }, { 200, "OK" }, { 201, "Created" }, { 202, "Accepted" },
        { 203, "Non Authoritative Information" }, { 204, "No Content" }, { 205, "Reset Content" },
        { 206, "Partial Content" }, { 207, "Multi-Status" }, { 208, "Already Reported" }, { 226, "IM Used" },
        { 300, "Multiple Choices" }, { 301, "Moved Permanently" }, { 302, "Found" }, { 303, "See Other" },
        { 304, "Not Modified" }, { 305, "Use Proxy" }, { 307, "Temporary Redirect" }, { 308, "Permanent Redirect" },
        { 400, "Bad Request" }, { 401, "Unauthorized" }, { 402, "Payment Required" }, { 403, "Forbidden" },
        { 404, "Not Found" }, { 405, "Method Not Allowed" }, { 406, "Not Acceptable" },
        { 407, "Proxy Authentication Required" }, { 408, "Request Timeout" }, { 409, "Conflict" }, { 410, "Gone" },
        { 411, "Length Required" }, { 412, "Precondition Failed" }, { 413, "Payload Too Large" },
        { 414, "URI Too Long" }, { 415, "Unsupported Media Type" }, { 416, "Range Not Satisfiable" },
        { 417, "Expectation Failed" }, { 418, "I'm a teapot" }, { 421, "Misdirected Request" },
        { 422, "Unprocessable Entity" }, { 423, "Locked" }, { 424, "Failed Dependency" }, { 426, "Upgrade Required" },
        { 428, "Precondition Required" }, { 429, "Too Many Requests" }, { 431, "Request Header Fields Too Large" },
        { 451, "Unavailable For Legal Reasons" }, { 500, "Internal Server Error" }, { 501, "Not Implemented" },
        { 502, "Bad Gateway" }, { 503, "Service Unavailable" }, { 504, "Gateway Timeout" },
        { 505, "HTTP Version Not Supported" }, { 506, "Variant Also Negotiates" }, { 507, "Insufficient Storage" },
        { 508, "Loop Detected" }, { 510, "Not Extended" }, { 511, "Network Authentication Required" } };
    // Stays in place for codes outside the table, so 599 gives "599 <unknown status code>".
    char const* reason = "<unknown status code>";
    for (auto const& [code, phrase] : REASONS) {
        if (code == status)
            reason = phrase;
    }
    return std::to_string(status) + " " + reason;
}

}
