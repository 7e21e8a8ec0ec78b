/*
 * Flattens capabilities into the per-command grants that CommandAuthority::check reads. Each
 * permission name is expanded through nested sets into single permissions, dropping those meant
 * for other platforms. A permission with commands then becomes a grant filed under each full
 * command name; one without commands adds to its catalogue's global scope. The first name that
 * cannot be resolved fails the whole run.
 */
#include "host/authority/resolved_tables.h"

#include <algorithm>

namespace orvane {

namespace {

// Sets nest one level in the data (the core default set); far deeper means a set names itself.
constexpr int MAX_SET_DEPTH = 8;
constexpr std::string_view THIS_PLATFORM = "linux";

// Points into the catalogue map, which must stay unchanged while the expansion is in use. The key
// is a copy, because the name it was cut from may be a temporary in expand.
struct ExpandedPermission {
    std::string catalogue_key;
    Permission const* permission;
};

// No platform list means everywhere, but a list that is present and empty applies nowhere.
bool applies_here(Permission const& permission)
{
    return !permission.platforms
        || std::find(permission.platforms->begin(), permission.platforms->end(), THIS_PLATFORM) != permission.platforms->end();
}

// Appends to out depth first, in member order. On failure out may be partly filled, and
// resolve_capabilities then discards it.
Result<void> expand(CatalogueMap const& catalogues, std::string_view name, int depth, std::vector<ExpandedPermission>& out)
{
    // The name in a capability starts at depth 0, so depth 8 still passes and 9 fails. This is
    // what stops sets that name each other.
    if (depth > MAX_SET_DEPTH)
        return make_error("permission sets nest too deeply at " + std::string(name));
    auto parts = split_qualified_name(name);
    if (!parts)
        return make_error("not a qualified permission name: " + std::string(name));
    auto [key, identifier] = *parts;
    auto catalogue = catalogues.find(key);
    if (catalogue == catalogues.end())
        return make_error("no permission catalogue " + std::string(key) + " for " + std::string(name));
    if (auto const* permission = catalogue->second.permission(identifier)) {
        // A permission for another platform is skipped without an error.
        if (applies_here(*permission))
            out.push_back({ std::string(key), permission });
        return {};
    }
    auto const* set = catalogue->second.set(identifier);
    if (!set)
        return make_error("unknown permission " + std::string(name));
    for (auto const& member : set->members) {
        // Members without a colon belong to the current catalogue: "allow-open" inside "opener"
        // becomes "opener:allow-open".
        std::string qualified = member.find(':') == std::string::npos ? std::string(key) + ":" + member : member;
        if (auto expanded = expand(catalogues, qualified, depth + 1, out); !expanded)
            return expanded;
    }
    return {};
}

}

Result<ResolvedTables> resolve_capabilities(CatalogueMap const& catalogues, std::span<Capability const> capabilities)
{
    ResolvedTables tables;
    uint64_t next_scope = 1;
    for (auto const& capability : capabilities) {
        for (auto const& named : capability.permissions) {
            std::vector<ExpandedPermission> expanded;
            if (auto done = expand(catalogues, named.name, 0, expanded); !done)
                return make_error("capability " + capability.identifier + ": " + done.error().message);
            for (auto const& [key, permission] : expanded) {
                // Entries from the capability come first, then the permission's own. Each
                // permission of an expanded set receives the capability's entries.
                CommandScope scope = named.scope;
                scope.append(permission->scope);
                // A permission without commands only widens what the whole plugin may reach.
                if (permission->allowed_commands.empty() && permission->denied_commands.empty()) {
                    if (!scope.empty())
                        tables.global_scopes[key].append(scope);
                    continue;
                }
                Grant grant { OriginKind::Local, capability.windows, capability.webviews, std::nullopt };
                // An empty scope takes no number, so the grant's scope stays unset and check skips
                // it. Otherwise all commands of this permission share the one number.
                if (!scope.empty()) {
                    grant.scope = next_scope++;
                    tables.command_scopes[*grant.scope] = scope;
                }
                for (auto const& command : permission->allowed_commands)
                    tables.allowed[plugin_command_name(key, command)].push_back(grant);
                for (auto const& command : permission->denied_commands)
                    tables.denied[plugin_command_name(key, command)].push_back(grant);
            }
        }
    }
    return tables;
}

}
