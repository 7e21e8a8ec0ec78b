/*
 * Turns the page's JSON into a checked FetchRequest, sets it up on a curl handle, and derives the
 * request of the next hop after a redirect. Parsing stops at the first bad field with an error, so
 * apply_request can rely on header values that stay on one line and on proxy credentials that come
 * in pairs. Header names are lowered while parsing, which is what makes the exact comparisons in
 * header(), apply_request and redirected_request work.
 */
#include "host/plugins/http/fetch_request.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/plugins/http/url_scope.h"

namespace orvane::http {

namespace {

Error invalid(std::string const& detail)
{
    return make_error("invalid args `clientConfig` for command `fetch`: " + detail);
}

// The characters of an HTTP token (method and header names).
bool is_token(std::string const& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c);
    });
}

// A value that could end the header line would let the page write headers of its own choosing.
bool is_header_value(std::string const& text)
{
    // The length 3 is given explicitly because a string built from the literal alone would end
    // before the NUL and miss it.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool is_null_or_absent(Json const& object, char const* key)
{
    return !object.contains(key) || object[key].is_null();
}

// Empty when the key is absent or null, which is kept apart from an explicit 0. Values above 1L <<
// 30 are cut to it, so 5000000000 becomes 1073741824 and the cast fits even a 32-bit long.
Result<std::optional<long>> optional_count(Json const& config, char const* key)
{
    if (is_null_or_absent(config, key))
        return std::optional<long> {};
    auto const& value = config[key];
    if (!value.is_number_integer() && !value.is_number_unsigned())
        return invalid(std::string("`") + key + "` must be a whole number");
    auto number = value.get<long long>();
    if (number < 0)
        return invalid(std::string("`") + key + "` must not be negative");
    return std::optional<long>(static_cast<long>(std::min<long long>(number, 1L << 30)));
}

// Accepts a bare URL text or an object with url and optional basicAuth and noProxy. The username
// and password are set together or not at all; apply_request dereferences the password after
// checking only the username.
Result<std::optional<ProxySetting>> proxy_setting(Json const& proxy, char const* key)
{
    if (is_null_or_absent(proxy, key))
        return std::optional<ProxySetting> {};
    auto const& value = proxy[key];
    if (value.is_string())
        return std::optional<ProxySetting>(ProxySetting { value.get<std::string>() });
    if (!value.is_object() || !value.contains("url") || !value["url"].is_string())
        return invalid(std::string("`proxy.") + key + "` must be a URL or an object with `url`");
    ProxySetting setting { value["url"].get<std::string>() };
    if (!is_null_or_absent(value, "basicAuth")) {
        auto const& auth = value["basicAuth"];
        if (!auth.is_object() || !auth.contains("username") || !auth["username"].is_string() || !auth.contains("password")
            || !auth["password"].is_string())
            return invalid(std::string("`proxy.") + key + ".basicAuth` needs `username` and `password`");
        setting.username = auth["username"].get<std::string>();
        setting.password = auth["password"].get<std::string>();
    }
    if (!is_null_or_absent(value, "noProxy")) {
        if (!value["noProxy"].is_string())
            return invalid(std::string("`proxy.") + key + ".noProxy` must be a text");
        setting.no_proxy = value["noProxy"].get<std::string>();
    }
    return std::optional<ProxySetting>(std::move(setting));
}

// Absent or null data gives no body, while an empty list gives a body of zero bytes. apply_request
// treats the two differently: a PATCH with [] is sent as an upload of zero bytes, one without data
// as a GET under another method name.
Result<std::optional<std::string>> body_bytes(Json const& config)
{
    if (is_null_or_absent(config, "data"))
        return std::optional<std::string> {};
    auto const& data = config["data"];
    if (!data.is_array())
        return invalid("`data` must be a list of byte values or null");
    std::string bytes;
    bytes.reserve(data.size());
    for (auto const& value : data) {
        if (!value.is_number_unsigned() && !value.is_number_integer())
            return invalid("`data` must hold byte values 0 to 255");
        auto byte = value.get<long long>();
        if (byte < 0 || byte > 255)
            return invalid("`data` must hold byte values 0 to 255");
        bytes.push_back(static_cast<char>(byte));
    }
    return std::optional<std::string>(std::move(bytes));
}

// Scheme, host and port must all match. A URL that does not parse matches nothing, so
// redirected_request then drops the credentials.
bool same_origin(std::string const& a, std::string const& b)
{
    auto first = parse_url(a);
    auto second = parse_url(b);
    return first && second && first->scheme == second->scheme && first->host == second->host && first->port == second->port;
}

ProxySetting const* proxy_for(FetchRequest const& request)
{
    bool const https = lower(request.url.substr(0, 6)) == "https:";
    if (https && request.proxy_https)
        return &*request.proxy_https;
    if (!https && request.proxy_http)
        return &*request.proxy_http;
    return request.proxy_all ? &*request.proxy_all : nullptr;
}

}

// Returns the first match when a name occurs more than once, or null; the pointer is good only
// while headers is unchanged. The argument must already be in lower case.
std::string const* FetchRequest::header(std::string const& lower_name) const
{
    for (auto const& [name, value] : headers) {
        if (name == lower_name)
            return &value;
    }
    return nullptr;
}

Result<FetchRequest> parse_fetch_request(Json const& config)
{
    if (!config.is_object())
        return invalid("expected an object");
    FetchRequest request;
    if (!config.contains("method") || !config["method"].is_string() || !is_token(config["method"].get<std::string>()))
        return invalid("`method` must be an HTTP method");
    request.method = config["method"].get<std::string>();
    if (!config.contains("url") || !config["url"].is_string())
        return invalid("`url` must be a text");
    request.url = config["url"].get<std::string>();

    if (!is_null_or_absent(config, "headers")) {
        if (!config["headers"].is_array())
            return invalid("`headers` must be a list of name and value pairs");
        for (auto const& pair : config["headers"]) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return invalid("`headers` must be a list of name and value pairs");
            auto name = lower(pair[0].get<std::string>());
            auto value = pair[1].get<std::string>();
            if (!is_token(name) || !is_header_value(value))
                return invalid("header `" + name + "` is not a valid header");
            // Repeated names are kept as separate entries, in the page's order.
            request.headers.emplace_back(std::move(name), std::move(value));
        }
    }

    auto body = body_bytes(config);
    if (!body)
        return body.error();
    request.body = std::move(*body);
    auto timeout = optional_count(config, "connectTimeout");
    if (!timeout)
        return timeout.error();
    request.connect_timeout_ms = *timeout;
    auto redirections = optional_count(config, "maxRedirections");
    if (!redirections)
        return redirections.error();
    request.max_redirections = *redirections;

    if (!is_null_or_absent(config, "proxy")) {
        auto const& proxy = config["proxy"];
        if (!proxy.is_object())
            return invalid("`proxy` must be an object");
        auto all = proxy_setting(proxy, "all");
        auto plain = proxy_setting(proxy, "http");
        auto secure = proxy_setting(proxy, "https");
        // All three are parsed before any is checked, and the first error in the order all, http,
        // https is the one reported.
        for (auto const* setting : { &all, &plain, &secure }) {
            if (!*setting)
                return setting->error();
        }
        request.proxy_all = std::move(*all);
        request.proxy_http = std::move(*plain);
        request.proxy_https = std::move(*secure);
    }
    return request;
}

CurlList apply_request(CURL* easy, FetchRequest const& request, RequestDefaults const& defaults)
{
    // Every encoding curl can decode is offered; the page receives the decoded body.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    if (request.connect_timeout_ms && *request.connect_timeout_ms > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, *request.connect_timeout_ms);

    // An explicit body turns any method but HEAD into an upload, and POST and PUT count as uploads
    // even without one.
    bool const sends_body = request.body || request.method == "POST" || request.method == "PUT";
    if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (!sends_body) {
        // CUSTOMREQUEST changes only the method's name; the HTTPGET or POST option still decides
        // how curl runs the transfer.
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (request.method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else {
        // A POST or PUT without data still says Content-Length: 0.
        static std::string const NO_DATA;
        std::string const& bytes = request.body ? *request.body : NO_DATA;
        // The size has to be set first: COPYPOSTFIELDS copies that many bytes at once, and without
        // it would stop at the first zero byte. Copying also lets the handle outlive the request's
        // body.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, bytes.data());
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    curl_slist* list = nullptr;
    auto add = [&list](std::string const& line) { list = curl_slist_append(list, line.c_str()); };
    for (auto const& [name, value] : request.headers) {
        // curl counts the body itself, and an empty Origin means "send none".
        if (name == "content-length" || (name == "origin" && value.empty()))
            continue;
        // curl takes `name:` as an order to leave the header out, so an empty value needs the
        // `name;` form to be sent.
        add(value.empty() ? name + ";" : name + ": " + value);
    }
    // An empty Origin from the page still counts as given here, so it suppresses the default too.
    if (!request.header("origin") && !defaults.origin.empty())
        add("Origin: " + defaults.origin);
    if (!request.header("user-agent"))
        curl_easy_setopt(easy, CURLOPT_USERAGENT, defaults.user_agent.c_str());
    // Without these curl would add a form content type and a 100-continue wait of its own.
    if (sends_body && !request.header("content-type"))
        add("Content-Type:");
    if (!request.header("expect"))
        add("Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    if (auto const* proxy = proxy_for(request)) {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy->url.c_str());
        // Set even when empty, so that a no_proxy environment variable does not switch this proxy
        // off.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy->no_proxy.c_str());
        if (proxy->username) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, proxy->username->c_str());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, proxy->password->c_str());
        }
    }
    return CurlList(list);
}

FetchRequest redirected_request(FetchRequest request, long status, std::string const& location)
{
    // A POST answered with 302 becomes a GET, while 307 and 308 keep method and body; a HEAD stays
    // a HEAD even on 303.
    bool const to_get = (status == 303 && request.method != "HEAD") || ((status == 301 || status == 302) && request.method == "POST");
    if (to_get) {
        request.method = "GET";
        request.body.reset();
        std::erase_if(request.headers, [](auto const& header) {
            return header.first == "content-type" || header.first == "content-encoding" || header.first == "content-language";
        });
    }
    // Compared before url is overwritten below, since request.url is still the address of the hop
    // that answered.
    if (!same_origin(request.url, location)) {
        std::erase_if(request.headers, [](auto const& header) {
            return header.first == "authorization" || header.first == "cookie" || header.first == "proxy-authorization";
        });
    }
    request.url = location;
    return request;
}

}
