#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets/embedded_assets.h"
#include "host/authority/command_scope.h"
#include "host/command.h"
#include "host/result.h"

namespace orvane {

struct Permission {
    std::string identifier;
    std::optional<uint64_t> version;
    std::optional<std::string> description;
    std::vector<std::string> allowed_commands;
    std::vector<std::string> denied_commands;
    CommandScope scope;
    std::optional<std::vector<std::string>> platforms; // none: every platform
};

// Members are permission identifiers of the same catalogue or qualified names ("core:app:default").
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> members;
};

// One plugin's permissions and the sets that group them.
struct PermissionCatalogue {
    std::string key; // "opener", "core:window"
    PermissionSet default_set;
    std::vector<PermissionSet> sets;
    std::vector<Permission> permissions; // ascending by identifier, each once
    std::optional<Json> global_scope_schema;

    Permission const* permission(std::string_view identifier) const;
    // The default set included.
    PermissionSet const* set(std::string_view identifier) const;
};

using CatalogueMap = std::map<std::string, PermissionCatalogue, std::less<>>;

// The shell's plugins, and beside them this platform's own (the credential store).
inline constexpr std::string_view CATALOGUE_FOLDER = "permissions/catalogues/";
inline constexpr std::string_view PLATFORM_CATALOGUE_FOLDER = "permissions/platform/catalogues/";

Result<PermissionCatalogue> parse_catalogue(Json const& document);

// Every "*.json" below the folders, one catalogue each; fails on a malformed file, a key given twice
// or a set member that names nothing.
Result<CatalogueMap> load_catalogues(std::span<EmbeddedFile const> files, std::initializer_list<std::string_view> folders);

// Splits "core:app:default" at its last colon into the catalogue key and the identifier.
std::optional<std::pair<std::string_view, std::string_view>> split_qualified_name(std::string_view name);

// "plugin:" and the catalogue key without its leading "core:", a bar and the command.
std::string plugin_command_name(std::string_view catalogue_key, std::string_view command);

}
