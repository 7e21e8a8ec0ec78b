/*
 * Turns embedded JSON documents into Capability values and stops at the first one that has the
 * wrong shape. Exceptions thrown by a missing key or a wrong type become error results inside
 * parse_capability. Permission names are kept as written; whether they exist is settled later, in
 * resolve_capabilities.
 */
#include "host/authority/capability.h"

#include "host/authority/data_files.h"

namespace orvane {

Result<Capability> parse_capability(Json const& document)
{
    Capability capability;
    try {
        // Read first so that the error messages below can name the capability.
        capability.identifier = document.at("identifier");
        capability.description = document.value("description", std::string {});
        // Remote pages are never granted anything, so a capability must say it is for our own.
        if (document.at("local") != true)
            return make_error("capability " + capability.identifier + " must be for the application's own pages");
        // The key is required but its list may be empty, provided "webviews" then names at least
        // one pattern.
        capability.windows = document.at("windows").get<std::vector<std::string>>();
        capability.webviews = document.value("webviews", std::vector<std::string> {});
        for (auto const& entry : document.at("permissions")) {
            // A bare string grants the permission with no scope of its own; an object needs
            // "identifier" and may add "allow" and "deny" lists.
            if (entry.is_string()) {
                capability.permissions.push_back({ entry.get<std::string>(), {} });
                continue;
            }
            CapabilityPermission permission { entry.at("identifier"), {} };
            permission.scope.allow = json_list(entry, "allow");
            permission.scope.deny = json_list(entry, "deny");
            capability.permissions.push_back(std::move(permission));
        }
    } catch (std::exception const& error) {
        return make_error("capability " + capability.identifier + " is malformed: " + error.what());
    }
    if (capability.windows.empty() && capability.webviews.empty())
        return make_error("capability " + capability.identifier + " names no window");
    return capability;
}

Result<std::vector<Capability>> load_capabilities(std::span<EmbeddedFile const> files, std::initializer_list<std::string_view> folders)
{
    auto documents = json_documents_below(files, folders);
    if (!documents)
        return documents.error();
    std::vector<Capability> capabilities;
    // Document order is kept, and resolve_capabilities numbers the command scopes in that order.
    for (auto const& document : *documents) {
        auto capability = parse_capability(document);
        if (!capability)
            return capability.error();
        capabilities.push_back(std::move(*capability));
    }
    return capabilities;
}

}
