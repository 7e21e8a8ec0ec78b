/*
 * Reads permission catalogues from JSON, checks them and answers lookups by identifier. Each
 * document is parsed and checked alone first; set members are checked only once all catalogues are
 * in the map, because a member may name another catalogue. The sorted order of permissions is
 * verified before the first binary search depends on it. The name helpers at the end tie catalogue
 * keys to the qualified names in capabilities and to full command names.
 */
#include "host/authority/permission_catalogue.h"

#include <algorithm>
#include <stdexcept>

#include "host/authority/data_files.h"

namespace orvane {

namespace {

// An absent key means an empty list, while a present value that is not a list of strings throws
// and is caught in parse_catalogue.
std::vector<std::string> strings_at(Json const& object, char const* key)
{
    if (!object.contains(key))
        return {};
    return object.at(key).get<std::vector<std::string>>();
}

// The identifier is passed in because the default set gets the fixed name "default", whereas other
// sets carry theirs in the document.
PermissionSet parse_set(std::string identifier, Json const& document)
{
    return { std::move(identifier), document.value("description", std::string {}), strings_at(document, "permissions") };
}

Permission parse_permission(Json const& document)
{
    Permission permission;
    permission.identifier = document.at("identifier");
    if (document.contains("version")) {
        // The JSON parser stores non-negative integers as unsigned, so -1, 1.5 and "1" all fail
        // the first test and 0 fails the second.
        if (!document.at("version").is_number_unsigned() || document.at("version").get<uint64_t>() == 0)
            throw std::invalid_argument("version of " + permission.identifier + " must be a positive integer");
        permission.version = document.at("version").get<uint64_t>();
    }
    if (document.contains("description"))
        permission.description = document.at("description").get<std::string>();
    // The "commands" object is required but both of its lists are optional. With neither,
    // resolve_capabilities treats the permission as one that only adds to the plugin's global
    // scope.
    auto const& commands = document.at("commands");
    permission.allowed_commands = strings_at(commands, "allow");
    permission.denied_commands = strings_at(commands, "deny");
    if (document.contains("scope")) {
        permission.scope.allow = json_list(document.at("scope"), "allow");
        permission.scope.deny = json_list(document.at("scope"), "deny");
    }
    if (document.contains("platforms"))
        permission.platforms = document.at("platforms").get<std::vector<std::string>>();
    return permission;
}

// Confirms that each member names something that exists. Longer cycles between sets are not looked
// for here; the depth limit in expand ends those.
Result<void> check_members(PermissionCatalogue const& catalogue, PermissionSet const& set, CatalogueMap const& all)
{
    for (auto const& member : set.members) {
        bool found = false;
        if (member.find(':') == std::string::npos) {
            // A name without a colon is looked up in the set's own catalogue, and a set may not
            // list itself this way.
            found = catalogue.permission(member) || (catalogue.set(member) && member != set.identifier);
        } else if (auto parts = split_qualified_name(member)) {
            // A name that cannot be split, such as "opener:", leaves found false and is reported
            // as unknown.
            auto other = all.find(parts->first);
            found = other != all.end() && (other->second.permission(parts->second) || other->second.set(parts->second));
        }
        if (!found)
            return make_error("permission set " + catalogue.key + ":" + set.identifier + " names unknown " + member);
    }
    return {};
}

}

Permission const* PermissionCatalogue::permission(std::string_view identifier) const
{
    // Binary search, valid only on ascending identifiers. The pointer returned leads into the
    // vector and lasts as long as that is unchanged.
    auto it = std::lower_bound(permissions.begin(), permissions.end(), identifier,
        [](Permission const& permission, std::string_view wanted) { return permission.identifier < wanted; });
    return it != permissions.end() && it->identifier == identifier ? &*it : nullptr;
}

PermissionSet const* PermissionCatalogue::set(std::string_view identifier) const
{
    if (identifier == default_set.identifier)
        return &default_set;
    for (auto const& set : sets) {
        if (set.identifier == identifier)
            return &set;
    }
    return nullptr;
}

Result<PermissionCatalogue> parse_catalogue(Json const& document)
{
    PermissionCatalogue catalogue;
    try {
        // Read first so that later errors can name the catalogue.
        catalogue.key = document.at("key");
        catalogue.default_set = parse_set("default", document.at("default"));
        for (auto const& set : document.at("sets"))
            catalogue.sets.push_back(parse_set(set.at("identifier"), set));
        for (auto const& permission : document.at("permissions"))
            catalogue.permissions.push_back(parse_permission(permission));
        if (document.contains("global_scope_schema"))
            catalogue.global_scope_schema = document.at("global_scope_schema");
    } catch (std::exception const& error) {
        // The JSON library's errors and our own shape checks.
        return make_error("permission catalogue " + catalogue.key + " is malformed: " + error.what());
    }
    // Lookups search by identifier, so the stored order is part of the format.
    for (size_t i = 1; i < catalogue.permissions.size(); ++i) {
        // Strictly ascending, so a repeated identifier fails here as well as a misplaced one.
        if (!(catalogue.permissions[i - 1].identifier < catalogue.permissions[i].identifier))
            return make_error("permissions of " + catalogue.key + " are not in ascending order at " + catalogue.permissions[i].identifier);
    }
    for (auto const& set : catalogue.sets) {
        // Permissions and sets share one namespace. Since expand tries permissions first, a set
        // named like a permission could never be reached.
        if (set.identifier == catalogue.default_set.identifier || catalogue.permission(set.identifier))
            return make_error("permission set " + catalogue.key + ":" + set.identifier + " is defined twice");
    }
    return catalogue;
}

Result<CatalogueMap> load_catalogues(std::span<EmbeddedFile const> files, std::initializer_list<std::string_view> folders)
{
    auto documents = json_documents_below(files, folders);
    if (!documents)
        return documents.error();
    CatalogueMap catalogues;
    for (auto const& document : *documents) {
        auto catalogue = parse_catalogue(document);
        if (!catalogue)
            return catalogue.error();
        // Copied before the move below, because the key is still needed for the error message.
        std::string key = catalogue->key;
        // emplace does not overwrite, so a key repeated in a second folder is an error rather than
        // a silent replacement.
        if (!catalogues.emplace(key, std::move(*catalogue)).second)
            return make_error("permission catalogue " + key + " is given twice");
    }
    for (auto const& [key, catalogue] : catalogues) {
        if (auto checked = check_members(catalogue, catalogue.default_set, catalogues); !checked)
            return checked.error();
        for (auto const& set : catalogue.sets) {
            if (auto checked = check_members(catalogue, set, catalogues); !checked)
                return checked.error();
        }
    }
    return catalogues;
}

std::optional<std::pair<std::string_view, std::string_view>> split_qualified_name(std::string_view name)
{
    auto colon = name.rfind(':');
    // Rejects a name with no colon or with an empty half, such as ":default" or "core:". The views
    // returned point into the argument, which must outlive them.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size())
        return std::nullopt;
    return std::pair { name.substr(0, colon), name.substr(colon + 1) };
}

std::string plugin_command_name(std::string_view catalogue_key, std::string_view command)
{
    std::string_view plugin = catalogue_key;
    // substr shortens itself to the text available, so keys under five characters are fine.
    // "core:window" with "title" gives "plugin:window|title", the form catalogue_of takes apart
    // again.
    if (plugin.substr(0, 5) == "core:")
        plugin.remove_prefix(5);
    return "plugin:" + std::string(plugin) + "|" + std::string(command);
}

}
