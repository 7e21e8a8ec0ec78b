#include "host/plugins/opener_plugin.h"

#include <algorithm>
#include <cctype>

#include "host/authority/glob_pattern.h"
#include "host/opener.h"
#include "host/plugins/plugin_arguments.h"

namespace orvane {

namespace {

// The scheme compares without case, as URLs do; nothing else of the address is changed.
std::optional<std::string> normalised_url(std::string url)
{
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::nullopt;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
        url[i] = static_cast<char>(std::tolower(c));
    }
    // A real address carries spaces and controls percent-encoded; raw ones would reach the handler as they are.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return std::nullopt;
    return url;
}

bool matches_any(std::vector<Json> const& entries, std::string const& url)
{
    return std::any_of(entries.begin(), entries.end(), [&](Json const& entry) {
        return entry.is_object() && entry.contains("url") && entry["url"].is_string() && glob_matches(entry["url"].get<std::string>(), url);
    });
}

void open_url(CommandRequest const& request, Responder responder, CommandScope const& scope)
{
    auto url = string_argument(request, "url", "open_url");
    if (!url)
        return responder.error(url.error().message);
    auto with = optional_string_argument(request, "with", "open_url");
    if (!with)
        return responder.error(with.error().message);
    auto normalised = normalised_url(*url);
    if (!normalised || matches_any(scope.deny, *normalised) || !matches_any(scope.allow, *normalised))
        return responder.error("Not allowed to open url " + *url + (*with ? " with " + **with : ""));
    // Starting a program the page names would let the page choose what runs.
    if (*with)
        return responder.error("opening with a named program is not supported on this platform: " + **with);
    if (auto opened = open_with_system(*normalised); !opened)
        return responder.error(opened.error().message);
    responder.json(nullptr);
}

}

void register_opener_plugin(PluginRegistry& plugins)
{
    plugins.add("plugin:opener|open_url", open_url);
}

}
