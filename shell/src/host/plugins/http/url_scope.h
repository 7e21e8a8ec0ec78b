#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/authority/command_scope.h"

namespace orvane::http {

// An address as curl reads it; the same reading decides the scope and the connection.
struct ParsedUrl {
    std::string text;   // normalised, as requested
    std::string scheme; // lower case
    std::string host;   // lower case, an IPv6 address in brackets
    std::string port;   // empty for the scheme's default port
    std::string path;   // begins with "/"
};

// Nothing for a text curl cannot take as an absolute URL with a host.
std::optional<ParsedUrl> parse_url(std::string const& url);

// A redirect's Location read against the address that sent it.
std::optional<std::string> resolve_reference(std::string const& base, std::string const& reference);

// One scope entry such as "https://**:*" or "http://localhost": scheme, host, port and path, each
// compared whole, where "*" matches any run of characters. A missing port stands for the scheme's
// default port and a missing path for every path.
class UrlPattern {
public:
    static std::optional<UrlPattern> parse(std::string_view pattern);
    bool matches(ParsedUrl const& url) const;

private:
    std::string m_scheme;
    std::string m_host;
    std::string m_port;
    std::string m_path;
};

// The addresses the HTTP commands may reach.
class UrlScope {
public:
    // From a command's scope entries, each a text or {"url": text}. An empty scope is the default
    // policy: https to any host and port, plain http to localhost and 127.0.0.1 only.
    static UrlScope from(CommandScope const& scope);

    bool allows(ParsedUrl const& url) const;

private:
    std::vector<UrlPattern> m_allow;
    std::vector<UrlPattern> m_deny;
    bool m_deny_all { false };
};

std::string scope_refusal(std::string const& url);

}
