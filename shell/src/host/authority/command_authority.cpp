/*
 * Answers whether a page may run a command, and with which scope. Loading goes from catalogues to
 * capabilities to resolved tables, and the result sits behind a shared pointer to constant data,
 * so copies of an authority share one set of tables. A check looks for denying grants first, then
 * allowing ones, and then gathers the scopes. An authority without data refuses plugin commands
 * and hands out empty tables.
 */
#include "host/authority/command_authority.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "host/authority/capability.h"
#include "host/authority/glob_pattern.h"

namespace orvane {

namespace {

constexpr std::string_view PLUGIN_PREFIX = "plugin:";

// An empty pattern list matches no label, so a grant with only webview patterns is decided by
// those alone.
bool any_matches(std::vector<std::string> const& patterns, std::string const& label)
{
    return std::any_of(patterns.begin(), patterns.end(), [&](auto const& pattern) { return glob_matches(pattern, label); });
}

// Our web views carry their window's label.
bool applies(Grant const& grant, CommandCaller const& caller)
{
    return grant.origin == caller.origin
        && (any_matches(grant.windows, caller.window_label) || any_matches(grant.webviews, caller.window_label));
}

// The pointers lead into the table, so they hold only while it stays unchanged. A command missing
// from the table yields an empty list.
std::vector<Grant const*> applicable(std::map<std::string, std::vector<Grant>> const& table, std::string const& command, CommandCaller const& caller)
{
    std::vector<Grant const*> found;
    if (auto it = table.find(command); it != table.end()) {
        for (auto const& grant : it->second) {
            if (applies(grant, caller))
                found.push_back(&grant);
        }
    }
    return found;
}

// "plugin:opener|open_url" belongs to the catalogue "opener", "plugin:window|title" to "core:window".
CatalogueMap::const_iterator catalogue_of(CatalogueMap const& catalogues, std::string_view command)
{
    // The caller must have checked the prefix. Without a bar, find returns npos and the whole
    // remainder is taken as the plugin name.
    auto plugin = command.substr(PLUGIN_PREFIX.size());
    plugin = plugin.substr(0, plugin.find('|'));
    if (auto it = catalogues.find(plugin); it != catalogues.end())
        return it;
    return catalogues.find("core:" + std::string(plugin));
}

CatalogueMap const EMPTY_CATALOGUES;
ResolvedTables const EMPTY_TABLES;

}

CommandAuthority::CommandAuthority(CatalogueMap catalogues, ResolvedTables tables)
    : m_data(std::make_shared<Data const>(Data { std::move(catalogues), std::move(tables) }))
{
}

Result<CommandAuthority> CommandAuthority::load_main_window()
{
    auto catalogues = load_catalogues(embedded_files(), { CATALOGUE_FOLDER, PLATFORM_CATALOGUE_FOLDER });
    if (!catalogues)
        return catalogues.error();
    auto capabilities = load_capabilities(embedded_files(), { CAPABILITY_FOLDER, PLATFORM_CAPABILITY_FOLDER });
    if (!capabilities)
        return capabilities.error();
    // Resolution copies what it needs out of the catalogues, so moving them below leaves nothing
    // in the tables dangling.
    auto tables = resolve_capabilities(*catalogues, *capabilities);
    if (!tables)
        return tables.error();
    return CommandAuthority(std::move(*catalogues), std::move(*tables));
}

CommandAuthority CommandAuthority::for_main_window()
{
    auto authority = load_main_window();
    if (!authority) {
        std::cerr << "the compiled-in permissions are faulty: " << authority.error().message << std::endl;
        std::abort();
    }
    return std::move(*authority);
}

std::optional<CommandScope> CommandAuthority::check(std::string const& command, CommandCaller const& caller) const
{
    bool const is_plugin_command = command.starts_with(PLUGIN_PREFIX);
    // The program's own commands are not checked for its own pages; for any other page they are
    // looked up like plugin commands, and no table holds them.
    if (!is_plugin_command && caller.origin == OriginKind::Local)
        return CommandScope {};
    if (!m_data)
        return std::nullopt;
    // Denial comes first: one matching denied grant outweighs any number of allowed ones.
    if (!applicable(m_data->tables.denied, command, caller).empty())
        return std::nullopt;
    auto grants = applicable(m_data->tables.allowed, command, caller);
    if (grants.empty())
        return std::nullopt;
    CommandScope scope;
    for (auto const* grant : grants) {
        // The at() relies on each scope number in a grant having an entry in command_scopes, which
        // resolve_capabilities ensures. Tables passed straight to the constructor must keep the
        // same rule, or this throws.
        if (grant->scope)
            scope.append(m_data->tables.command_scopes.at(*grant->scope));
    }
    if (is_plugin_command) {
        if (auto catalogue = catalogue_of(m_data->catalogues, command); catalogue != m_data->catalogues.end()) {
            // Looked up by the catalogue's own key, so "plugin:window|title" finds the scope
            // stored under "core:window". A global scope only adds entries to a command already
            // granted above; it permits none by itself.
            if (auto global = m_data->tables.global_scopes.find(catalogue->first); global != m_data->tables.global_scopes.end())
                scope.append(global->second);
        }
    }
    return scope;
}

std::optional<CommandScope> CommandAuthority::allowed(std::string const& plugin_command) const
{
    return check(plugin_command, CommandCaller {});
}

ResolvedTables const& CommandAuthority::tables() const
{
    // The static fallback lets a default-constructed authority return a reference too.
    return m_data ? m_data->tables : EMPTY_TABLES;
}

CatalogueMap const& CommandAuthority::catalogues() const
{
    return m_data ? m_data->catalogues : EMPTY_CATALOGUES;
}

}
