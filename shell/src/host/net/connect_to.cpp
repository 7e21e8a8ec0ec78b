/*
 * Parses connect-to rules and applies them to a host and port. parse_connect_to lower-cases the
 * host to match and checks both ports, and apply_connect_to relies on this when it compares hosts
 * as plain text and converts to_port without a further check.
 */
#include "host/net/connect_to.h"

#include <algorithm>
#include <cctype>

#include "host/ascii_text.h"

namespace orvane::net {

namespace {

// Splits at colons outside brackets, so "[::1]" stays one field.
std::vector<std::string> fields_of(std::string_view entry)
{
    // Starting with one empty field keeps empty ones in place: "a:443::" gives "a", "443", "" and
    // "".
    std::vector<std::string> fields(1);
    bool in_brackets = false;
    for (char c : entry) {
        if (c == '[')
            in_brackets = true;
        else if (c == ']')
            in_brackets = false;
        if (c == ':' && !in_brackets)
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

bool is_port(std::string const& text)
{
    // An empty port is valid: it matches any port, or keeps the original one as a target.
    if (text.empty())
        return true;
    // At most five digits reach stoi, so it cannot overflow; 65535 passes and 65536 does not.
    if (text.size() > 5 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    return std::stoi(text) <= 65535;
}

}

std::string ConnectToRule::to_curl_entry() const
{
    return host + ":" + port + ":" + to_host + ":" + to_port;
}

std::vector<ConnectToRule> parse_connect_to(std::string_view value)
{
    std::vector<ConnectToRule> rules;
    while (!value.empty()) {
        auto comma = value.find(',');
        auto entry = trim_ascii(value.substr(0, comma));
        // Moves past the entry before it is checked, so each continue below still makes progress.
        value = comma == std::string_view::npos ? std::string_view {} : value.substr(comma + 1);
        if (entry.empty())
            continue;
        auto fields = fields_of(entry);
        if (fields.size() != 4 || !is_port(fields[1]) || !is_port(fields[3]))
            continue;
        rules.push_back({ ascii_lower(fields[0]), fields[1], fields[2], fields[3] });
    }
    return rules;
}

Endpoint apply_connect_to(std::vector<ConnectToRule> const& rules, std::string_view host, uint16_t port)
{
    auto const wanted_host = ascii_lower(host);
    auto const wanted_port = std::to_string(port);
    // The rule ":443:[::1]:8443" sends any host on port 443 to "::1" port 8443 and leaves port 80
    // alone.
    for (auto const& rule : rules) {
        if (!rule.host.empty() && rule.host != wanted_host)
            continue;
        if (!rule.port.empty() && rule.port != wanted_port)
            continue;
        std::string_view to_host = rule.to_host.empty() ? host : std::string_view(rule.to_host);
        // A bracketed IPv6 address is written bare for a resolver.
        if (to_host.size() > 2 && to_host.front() == '[' && to_host.back() == ']')
            to_host = to_host.substr(1, to_host.size() - 2);
        Endpoint target { std::string(to_host), port };
        if (!rule.to_port.empty())
            target.port = static_cast<uint16_t>(std::stoi(rule.to_port));
        return target;
    }
    return { std::string(host), port };
}

}
