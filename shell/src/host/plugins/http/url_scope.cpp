/*
 * Decides which addresses the HTTP commands may reach. curl splits a URL into scheme, host, port
 * and path, and scope entries are cut by hand into glob patterns for the same parts. An address
 * passes when no deny pattern and at least one allow pattern fits it. Scheme and host are
 * lowercased on both sides beforehand, so matching needs no case handling of its own.
 */
#include "host/plugins/http/url_scope.h"

#include <algorithm>

#include <curl/curl.h>

#include "host/ascii_text.h"
#include "host/authority/glob_pattern.h"
#include "host/net/curl_handles.h"

namespace orvane::http {

namespace {

constexpr char const* DEFAULT_ALLOW[] = {
    "https://**", "https://**:*", "http://localhost", "http://localhost:*", "http://127.0.0.1", "http://127.0.0.1:*",
};

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK)
        return std::nullopt;
    // curl allocates the text; the temporary owner releases it after the copy is made.
    return std::string(CurlText(value).get());
}

std::optional<std::string> entry_text(Json const& entry)
{
    if (entry.is_string())
        return entry.get<std::string>();
    if (entry.is_object() && entry.contains("url") && entry["url"].is_string())
        return entry["url"].get<std::string>();
    return std::nullopt;
}

}

std::optional<ParsedUrl> parse_url(std::string const& text)
{
    CurlUrl url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto normalised = url_part(url.get(), CURLUPART_URL);
    auto scheme = url_part(url.get(), CURLUPART_SCHEME);
    auto host = url_part(url.get(), CURLUPART_HOST);
    auto path = url_part(url.get(), CURLUPART_PATH);
    // The port is the one part that may be missing, so it is read after this check.
    if (!normalised || !scheme || !host || !path)
        return std::nullopt;
    // No port, or the scheme's own, reads as none.
    auto port = url_part(url.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
    return ParsedUrl { *normalised, ascii_lower(*scheme), ascii_lower(*host), port.value_or(""), *path };
}

std::optional<std::string> resolve_reference(std::string const& base, std::string const& reference)
{
    CurlUrl url(curl_url());
    // Setting a URL on a handle that already holds one makes curl resolve it against the first, so
    // base must go in before reference. From the path /a/b, the reference "c" gives /a/c.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    return url_part(url.get(), CURLUPART_URL);
}

std::optional<UrlPattern> UrlPattern::parse(std::string_view pattern)
{
    auto separator = pattern.find("://");
    if (separator == std::string_view::npos || separator == 0)
        return std::nullopt;
    UrlPattern result;
    result.m_scheme = ascii_lower(pattern.substr(0, separator));
    auto rest = pattern.substr(separator + 3);
    // The authority is cut off first, so a colon later in the path is not mistaken for a port.
    auto authority_end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, authority_end);
    auto after = authority_end == std::string_view::npos ? std::string_view {} : rest.substr(authority_end);

    size_t port_colon = std::string_view::npos;
    // An IPv6 host has colons of its own, so the port colon is looked for only behind the bracket.
    // "[::1]:8080" closes at index 4, which puts the colon at 5, the host at "[::1]" and the port
    // at "8080".
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return std::nullopt;
            port_colon = close + 1;
        }
    } else {
        port_colon = authority.find(':');
    }
    result.m_host = ascii_lower(authority.substr(0, port_colon));
    if (port_colon != std::string_view::npos) {
        result.m_port = std::string(authority.substr(port_colon + 1));
        if (result.m_port.empty())
            return std::nullopt;
    }
    if (result.m_host.empty())
        return std::nullopt;
    // A query or fragment in an entry is dropped, since only the path is compared: "/api?x=1"
    // becomes "/api".
    auto path = after.substr(0, after.find_first_of("?#"));
    result.m_path = path.empty() ? "*" : std::string(path);
    return result;
}

bool UrlPattern::matches(ParsedUrl const& url) const
{
    return glob_matches(m_scheme, url.scheme) && glob_matches(m_host, url.host) && glob_matches(m_port, url.port)
        && glob_matches(m_path, url.path);
}

UrlScope UrlScope::from(CommandScope const& scope)
{
    UrlScope result;
    // The defaults apply only when both lists are empty. A scope holding deny entries alone leaves
    // the allow list empty and so permits nothing.
    if (scope.allow.empty() && scope.deny.empty()) {
        // The result is dereferenced unchecked, so each default must stay a pattern that parses.
        for (auto const* entry : DEFAULT_ALLOW)
            result.m_allow.push_back(*UrlPattern::parse(entry));
        return result;
    }
    for (auto const& entry : scope.allow) {
        auto text = entry_text(entry);
        // An unreadable allow entry is skipped, which can only narrow the scope.
        if (auto pattern = text ? UrlPattern::parse(*text) : std::nullopt)
            result.m_allow.push_back(std::move(*pattern));
    }
    for (auto const& entry : scope.deny) {
        auto text = entry_text(entry);
        auto pattern = text ? UrlPattern::parse(*text) : std::nullopt;
        // A deny entry that cannot be read must not widen the scope.
        if (!pattern)
            result.m_deny_all = true;
        else
            result.m_deny.push_back(std::move(*pattern));
    }
    return result;
}

bool UrlScope::allows(ParsedUrl const& url) const
{
    if (m_deny_all)
        return false;
    auto matches = [&url](UrlPattern const& pattern) { return pattern.matches(url); };
    // Deny wins: an address matching both lists is refused.
    return std::none_of(m_deny.begin(), m_deny.end(), matches) && std::any_of(m_allow.begin(), m_allow.end(), matches);
}

std::string scope_refusal(std::string const& url)
{
    return "url not allowed on the configured scope: " + url;
}

}
