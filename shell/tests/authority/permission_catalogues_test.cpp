/*
 * Checks the embedded permission catalogues and how names from them resolve into grants and
 * scopes. One part reads the loaded data directly: counts per plugin, the naming rule and the
 * order of permissions. Another resolves names for a window called "main" and compares the
 * commands and scopes that come out. The last test builds small catalogues in memory to see faulty
 * data refused, some of it at loading and some only at resolving. Tests of the real data share one
 * catalogue map that is loaded on first use and never changed.
 */
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "host/authority/permission_catalogue.h"
#include "host/authority/resolved_tables.h"

namespace orvane {
namespace {

// The static is filled by the first caller and kept for the rest of the run. If loading fails, the
// failure is reported only in that first test, and later tests see an empty map.
CatalogueMap const& compiled_catalogues()
{
    static CatalogueMap const catalogues = [] {
        auto loaded = load_catalogues(embedded_files(), { CATALOGUE_FOLDER });
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message);
        return loaded ? std::move(*loaded) : CatalogueMap {};
    }();
    return catalogues;
}

// The command is taken by value because it is rewritten in place. For example, "allow-" with
// "fetch_read_body" gives "allow-fetch-read-body".
std::string identifier_for(std::string_view prefix, std::string command)
{
    std::replace(command.begin(), command.end(), '_', '-');
    return std::string(prefix) + command;
}

// The allowed command names and global scopes that naming these permissions for "main" yields.
ResolvedTables resolve(CatalogueMap const& catalogues, std::vector<std::string> const& names)
{
    // The capability names a window and no webviews, the same shape as the grants of the main
    // window.
    Capability capability { "test", "", { "main" }, {}, {} };
    for (auto const& name : names)
        capability.permissions.push_back({ name, {} });
    auto tables = resolve_capabilities(catalogues, std::span(&capability, 1));
    EXPECT_TRUE(tables) << (tables ? "" : tables.error().message);
    return tables ? std::move(*tables) : ResolvedTables {};
}

std::vector<std::string> allowed_names(std::vector<std::string> const& names)
{
    std::vector<std::string> allowed;
    // The loop binds to a member of a temporary, which keeps the whole temporary alive until the
    // loop ends.
    for (auto const& [name, grants] : resolve(compiled_catalogues(), names).allowed)
        allowed.push_back(name);
    return allowed;
}

TEST(PermissionCatalogues, HoldTheSeventeenPluginsWithTheirCounts)
{
    struct Shape {
        char const* key;
        size_t commands;
        size_t permissions;
        size_t default_members;
    };
    // The columns are commands, permissions and members of the default set. A plugin normally has
    // two permissions per command, so core:app has 15 and 30. Dialog has 3 commands but 10
    // permissions, because ask and confirm add four, and opener has 7 because of its URL
    // permission. Core has no commands and only groups nine other sets.
    Shape const shapes[] = {
        { "clipboard-manager", 6, 12, 0 }, { "core", 0, 0, 9 }, { "core:app", 15, 30, 8 }, { "core:event", 4, 8, 4 },
        { "core:image", 5, 10, 5 }, { "core:menu", 22, 44, 22 }, { "core:path", 8, 16, 8 }, { "core:resources", 1, 2, 1 },
        { "core:tray", 12, 24, 12 }, { "core:webview", 18, 36, 4 }, { "core:window", 78, 156, 28 }, { "dialog", 3, 10, 3 },
        { "http", 5, 10, 5 }, { "opener", 3, 7, 3 }, { "sql", 4, 8, 3 }, { "updater", 4, 8, 4 }, { "window-state", 3, 6, 3 },
    };
    auto const& catalogues = compiled_catalogues();
    // With the sizes equal and each key found below, the map can hold no catalogue beyond those
    // listed.
    ASSERT_EQ(catalogues.size(), std::size(shapes));
    for (auto const& shape : shapes) {
        SCOPED_TRACE(shape.key);
        auto it = catalogues.find(shape.key);
        ASSERT_NE(it, catalogues.end());
        // A set, because several permissions name the same command. Dialog's "message" is named by
        // six of them and must count once.
        std::set<std::string> commands;
        for (auto const& permission : it->second.permissions) {
            commands.insert(permission.allowed_commands.begin(), permission.allowed_commands.end());
            commands.insert(permission.denied_commands.begin(), permission.denied_commands.end());
        }
        EXPECT_EQ(commands.size(), shape.commands);
        EXPECT_EQ(it->second.permissions.size(), shape.permissions);
        EXPECT_EQ(it->second.default_set.members.size(), shape.default_members);
        EXPECT_TRUE(it->second.sets.empty());
        EXPECT_FALSE(it->second.global_scope_schema);
        EXPECT_EQ(it->second.default_set.description, "");
    }
}

// Each command has exactly an allow- and a deny- permission named from it; the only other
// permissions are the dialog's ask/confirm pairs and the opener's default URLs.
TEST(PermissionCatalogues, FollowTheNamingRuleOutsideTheListedExceptions)
{
    std::set<std::pair<std::string, std::string>> const exceptions = {
        { "dialog", "allow-ask" }, { "dialog", "allow-confirm" }, { "dialog", "deny-ask" }, { "dialog", "deny-confirm" },
        { "opener", "allow-default-urls" },
    };
    // Counting the exceptions that were met proves that every listed one still exists. Without it,
    // a stale entry in the list would go unnoticed.
    size_t exceptions_seen = 0;
    for (auto const& [key, catalogue] : compiled_catalogues()) {
        std::map<std::string, std::pair<int, int>> uses; // command: allow- and deny- permissions naming it
        for (auto const& permission : catalogue.permissions) {
            SCOPED_TRACE(key + ":" + permission.identifier);
            EXPECT_FALSE(permission.description);
            EXPECT_FALSE(permission.version);
            EXPECT_FALSE(permission.platforms);
            EXPECT_TRUE(permission.scope.deny.empty());
            // Exceptions leave the loop before the checks they would break: the opener's URL
            // permission has an allow scope and no command, and the dialog's extra permissions
            // would raise the counts for "message" from 1 and 1 to 3 and 3.
            if (exceptions.contains({ key, permission.identifier })) {
                ++exceptions_seen;
                continue;
            }
            EXPECT_TRUE(permission.scope.allow.empty());
            // Exactly one command in total means that one list has a single entry and the other is
            // empty. That makes the front() calls below valid.
            ASSERT_EQ(permission.allowed_commands.size() + permission.denied_commands.size(), 1u);
            bool const allows = !permission.allowed_commands.empty();
            auto const& command = allows ? permission.allowed_commands.front() : permission.denied_commands.front();
            EXPECT_EQ(permission.identifier, identifier_for(allows ? "allow-" : "deny-", command));
            // Looking up a new command creates a pair of zeros, so the first use needs no special
            // case.
            ++(allows ? uses[command].first : uses[command].second);
        }
        for (auto const& [command, count] : uses)
            EXPECT_EQ(count, std::pair(1, 1)) << key << " " << command;
    }
    EXPECT_EQ(exceptions_seen, exceptions.size());

    // Ask and confirm are not commands of their own. All four permissions act on "message", so
    // allowing either one allows that command.
    auto const& dialog = compiled_catalogues().at("dialog");
    for (auto const* id : { "allow-ask", "allow-confirm" })
        EXPECT_EQ(dialog.permission(id)->allowed_commands, std::vector<std::string> { "message" }) << id;
    for (auto const* id : { "deny-ask", "deny-confirm" })
        EXPECT_EQ(dialog.permission(id)->denied_commands, std::vector<std::string> { "message" }) << id;
    // This permission allows and denies no command and carries only URLs. With no command to
    // attach to, its scope becomes the opener's global scope when resolved.
    auto const* urls = compiled_catalogues().at("opener").permission("allow-default-urls");
    EXPECT_TRUE(urls->allowed_commands.empty() && urls->denied_commands.empty());
    EXPECT_EQ(Json(urls->scope.allow), Json::parse(R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));
}

TEST(PermissionCatalogues, ListAllowPermissionsBeforeDenyPermissionsInIdentifierOrder)
{
    // Gives the index of an identifier within its catalogue, or the size of the list when it is
    // not there.
    auto position = [](char const* key, char const* identifier) {
        auto const& permissions = compiled_catalogues().at(key).permissions;
        return std::find_if(permissions.begin(), permissions.end(), [&](auto const& p) { return p.identifier == identifier; }) - permissions.begin();
    };
    auto const& app = compiled_catalogues().at("core:app").permissions;
    EXPECT_EQ(app.front().identifier, "allow-app-hide");
    // The allow- half comes first. With 30 permissions the index is 30 / 2 - 1 = 14, the last of
    // the 15 allow- entries.
    EXPECT_EQ(app[app.size() / 2 - 1].identifier, "allow-version");
    EXPECT_EQ(compiled_catalogues().at("opener").permissions.front().identifier, "allow-default-urls");
    // Most of these lists include a name that is the beginning of another, such as "allow-emit"
    // and "allow-emit-to". The shorter one has to come first.
    std::vector<std::pair<char const*, std::vector<char const*>>> const orders = {
        { "core:app", { "allow-register-listener", "allow-remove-data-store", "allow-remove-listener" } },
        { "core:event", { "allow-emit", "allow-emit-to" } },
        { "core:menu", { "allow-remove", "allow-remove-at" } },
        { "core:tray", { "allow-set-icon", "allow-set-icon-as-template", "allow-set-icon-with-as-template" } },
        { "http", { "allow-fetch", "allow-fetch-cancel", "allow-fetch-cancel-body" } },
    };
    for (auto const& [key, identifiers] : orders) {
        // Starts at 1 so that each identifier can be compared with the one before it.
        for (size_t i = 1; i < identifiers.size(); ++i)
            EXPECT_LT(position(key, identifiers[i - 1]), position(key, identifiers[i])) << key << " " << identifiers[i];
    }
}

TEST(PermissionCatalogues, ExpandSetsIntoExactlyTheirCommands)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> allowed;
    };
    // Expected names drop the "core:" of the catalogue key, so core:webview yields
    // "plugin:webview|" commands. Permissions with equal identifiers stay apart by catalogue:
    // allow-set-icon gives the menu command or the tray command, never both. Ask and confirm
    // together yield a single "message" entry, the clipboard's default set yields nothing, and the
    // opener's three default members yield two commands because the third holds only URLs.
    Case const cases[] = {
        { { "core:webview:default" },
            { "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position", "plugin:webview|webview_size" } },
        { { "dialog:default" }, { "plugin:dialog|message", "plugin:dialog|open", "plugin:dialog|save" } },
        { { "dialog:allow-ask", "dialog:allow-confirm" }, { "plugin:dialog|message" } },
        { { "opener:default" }, { "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir" } },
        { { "sql:default" }, { "plugin:sql|close", "plugin:sql|load", "plugin:sql|select" } },
        { { "clipboard-manager:default" }, {} },
        { { "clipboard-manager:allow-read-text" }, { "plugin:clipboard-manager|read_text" } },
        { { "core:resources:default" }, { "plugin:resources|close" } },
        { { "core:menu:allow-set-icon" }, { "plugin:menu|set_icon" } },
        { { "core:tray:allow-set-icon" }, { "plugin:tray|set_icon" } },
        { { "core:app:default" },
            { "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener", "plugin:app|remove_listener",
                "plugin:app|shell_version", "plugin:app|supports_multiple_windows", "plugin:app|version" } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.names.front());
        EXPECT_EQ(allowed_names(test.names), test.allowed);
    }

    auto window = allowed_names({ "core:window:default" });
    EXPECT_EQ(window.size(), 28u);
    auto holds = [&](char const* name) { return std::find(window.begin(), window.end(), name) != window.end(); };
    EXPECT_TRUE(holds("plugin:window|internal_toggle_maximize"));
    // Granting internal_toggle_maximize must not bring in toggle_maximize, so names have to match
    // as a whole. The other three are window commands that the default set leaves out.
    for (auto const* absent : { "plugin:window|toggle_maximize", "plugin:window|start_dragging", "plugin:window|set_title", "plugin:window|close" })
        EXPECT_FALSE(holds(absent)) << absent;
}

TEST(PermissionCatalogues, CoreDefaultSetNamesTheNineCoreDefaultSets)
{
    auto const& core = compiled_catalogues().at("core");
    // Core defines nothing itself. Its default set only names the default sets of other
    // catalogues, so expansion has to follow names across catalogues.
    EXPECT_TRUE(core.permissions.empty());
    std::map<std::string, size_t> per_plugin;
    // Cuts the plugin name out of the command. "plugin:" is 7 characters long, so in
    // "plugin:path|join" the bar is at 11 and the 4 characters from 7 on are "path".
    for (auto const& name : allowed_names({ "core:default" }))
        ++per_plugin[name.substr(7, name.find('|') - 7)];
    // These are the default member counts from the table of shapes above, 92 commands in all. None
    // may be lost or added by going through the core set.
    std::map<std::string, size_t> const expected = {
        { "path", 8 }, { "event", 4 }, { "window", 28 }, { "webview", 4 }, { "app", 8 }, { "image", 5 }, { "resources", 1 }, { "menu", 22 }, { "tray", 12 },
    };
    EXPECT_EQ(per_plugin, expected);
    auto tables = resolve(compiled_catalogues(), { "core:default" });
    EXPECT_TRUE(tables.denied.empty());
    EXPECT_TRUE(tables.global_scopes.empty());
}

TEST(PermissionCatalogues, OpenerDefaultSetGivesTheOpenerItsGlobalUrlScope)
{
    auto tables = resolve(compiled_catalogues(), { "opener:default" });
    // The set's URL permission names no command, so its scope is filed once under "opener". No
    // numbered command scope is made, and no grant refers to one.
    ASSERT_EQ(tables.global_scopes.size(), 1u);
    EXPECT_EQ(Json(tables.global_scopes.at("opener").allow),
        Json::parse(R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));
    EXPECT_TRUE(tables.command_scopes.empty());
    for (auto const& [name, grants] : tables.allowed)
        EXPECT_FALSE(grants.front().scope) << name;
}

// Faulty data must stop the start, never grant something by accident.
TEST(PermissionCatalogues, FaultyDataIsRefused)
{
    struct Case {
        char const* what;
        std::vector<std::pair<char const*, char const*>> files;
        char const* error;
    };
    // A well-formed catalogue. Giving it under two file names repeats the key "a", and that alone
    // causes the "is given twice" error.
    char const* const ok = R"({"key":"a","default":{"permissions":["allow-x"]},"sets":[],"permissions":[{"identifier":"allow-x","commands":{"allow":["x"]}}]})";
    // Each case is refused while loading, before any capability is involved. That includes names
    // in a default set that lead nowhere, whether in the same catalogue or in another. The error
    // column is a fragment, as the full message may say more.
    Case const cases[] = {
        { "not JSON", { { "p/a.json", "{" } }, "is not valid JSON" },
        { "missing key", { { "p/a.json", R"({"default":{},"sets":[],"permissions":[]})" } }, "is malformed" },
        { "out of order",
            { { "p/a.json", R"({"key":"a","default":{},"sets":[],"permissions":[{"identifier":"deny-x","commands":{"deny":["x"]}},{"identifier":"allow-x","commands":{"allow":["x"]}}]})" } },
            "not in ascending order" },
        { "twice", { { "p/a.json", ok }, { "p/b.json", ok } }, "is given twice" },
        { "unknown member", { { "p/a.json", R"({"key":"a","default":{"permissions":["allow-y"]},"sets":[],"permissions":[]})" } }, "names unknown allow-y" },
        { "unknown catalogue", { { "p/a.json", R"({"key":"a","default":{"permissions":["b:default"]},"sets":[],"permissions":[]})" } }, "names unknown b:default" },
        { "zero version", { { "p/a.json", R"({"key":"a","default":{},"sets":[],"permissions":[{"identifier":"x","version":0,"commands":{}}]})" } }, "positive integer" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.what);
        std::vector<EmbeddedFile> files;
        for (auto const& [name, bytes] : test.files)
            files.push_back({ name, bytes });
        auto loaded = load_catalogues(files, { "p/" });
        // The error may be read only when loading failed, so the test has to stop here if it
        // succeeded.
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().message.find(test.error), std::string::npos) << loaded.error().message;
    }

    // Two sets naming each other would expand forever.
    std::vector<EmbeddedFile> const cycle = {
        { "p/a.json", R"({"key":"a","default":{"permissions":["b:default"]},"sets":[],"permissions":[]})" },
        { "p/b.json", R"({"key":"b","default":{"permissions":["a:default"]},"sets":[],"permissions":[]})" },
    };
    auto catalogues = load_catalogues(cycle, { "p/" });
    // Both names exist, so the pair loads without complaint. The loop from a:default to b:default
    // and back is found only when a capability asks for one of them.
    ASSERT_TRUE(catalogues);
    Capability capability { "test", "", { "main" }, {}, { { "a:default", {} } } };
    auto tables = resolve_capabilities(*catalogues, std::span(&capability, 1));
    ASSERT_FALSE(tables);
    EXPECT_NE(tables.error().message.find("nest too deeply"), std::string::npos) << tables.error().message;

    // Replaces the looping name with one that is in no catalogue, so this second refusal comes
    // from the unknown name and not from the cycle.
    capability.permissions = { { "a:allow-nothing", {} } };
    EXPECT_FALSE(resolve_capabilities(*catalogues, std::span(&capability, 1)));
}

}
}
