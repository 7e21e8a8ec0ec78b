/*
 * Pins down which plugin commands the main window's page may send and with which scopes. The
 * helpers load the embedded catalogues, parse the main capability and resolve it into tables of
 * grants, command scopes and global scopes. Two tests compare those tables with fixed lists, and a
 * third takes them away from the running authority's tables to see what other plugins add. The
 * last test asks the authority itself, by command name and by caller. A change to the capability
 * or to a default set it uses shows up here as a difference from the fixed lists.
 */
#include <gtest/gtest.h>

#include "host/authority/command_authority.h"

namespace orvane {
namespace {

// Every plugin command the main window's page may send, in byte order.
std::vector<std::string> const GOLDEN_ALLOWED = {
    "plugin:app|bundle_type", "plugin:app|identifier", "plugin:app|name", "plugin:app|register_listener",
    "plugin:app|remove_listener", "plugin:app|shell_version", "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:clipboard-manager|read_text",
    "plugin:dialog|open", "plugin:dialog|save",
    "plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen", "plugin:event|unlisten",
    "plugin:http|fetch", "plugin:http|fetch_cancel", "plugin:http|fetch_cancel_body", "plugin:http|fetch_read_body",
    "plugin:http|fetch_send",
    "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|new", "plugin:image|rgba", "plugin:image|size",
    "plugin:menu|append", "plugin:menu|create_default", "plugin:menu|get", "plugin:menu|insert",
    "plugin:menu|is_checked", "plugin:menu|is_enabled", "plugin:menu|items", "plugin:menu|new", "plugin:menu|popup",
    "plugin:menu|prepend", "plugin:menu|remove", "plugin:menu|remove_at", "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu", "plugin:menu|set_as_help_menu_for_nsapp", "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:menu|set_checked", "plugin:menu|set_enabled",
    "plugin:menu|set_icon", "plugin:menu|set_text", "plugin:menu|text",
    "plugin:opener|open_url", "plugin:opener|reveal_item_in_dir",
    "plugin:path|basename", "plugin:path|dirname", "plugin:path|extname", "plugin:path|is_absolute", "plugin:path|join",
    "plugin:path|normalize", "plugin:path|resolve", "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:sql|close", "plugin:sql|execute", "plugin:sql|load", "plugin:sql|select",
    "plugin:tray|get_by_id", "plugin:tray|new", "plugin:tray|remove_by_id", "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template", "plugin:tray|set_icon_with_as_template", "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click", "plugin:tray|set_temp_dir_path", "plugin:tray|set_title",
    "plugin:tray|set_tooltip", "plugin:tray|set_visible",
    "plugin:webview|get_all_webviews", "plugin:webview|internal_toggle_devtools", "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name", "plugin:window|available_monitors", "plugin:window|current_monitor",
    "plugin:window|cursor_position", "plugin:window|get_all_windows", "plugin:window|inner_position",
    "plugin:window|inner_size", "plugin:window|internal_toggle_maximize", "plugin:window|is_always_on_top",
    "plugin:window|is_closable", "plugin:window|is_decorated", "plugin:window|is_enabled", "plugin:window|is_focused",
    "plugin:window|is_fullscreen", "plugin:window|is_maximizable", "plugin:window|is_maximized",
    "plugin:window|is_minimizable", "plugin:window|is_minimized", "plugin:window|is_resizable",
    "plugin:window|is_visible", "plugin:window|monitor_from_point", "plugin:window|outer_position",
    "plugin:window|outer_size", "plugin:window|primary_monitor", "plugin:window|scale_factor",
    "plugin:window|scene_identifier", "plugin:window|theme", "plugin:window|title",
};

// A loading failure is recorded as a test failure and an empty map is returned, so callers carry
// on and fail on the contents as well. The error message is asked for only when loading failed.
CatalogueMap catalogues()
{
    auto loaded = load_catalogues(embedded_files(), { CATALOGUE_FOLDER, PLATFORM_CATALOGUE_FOLDER });
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message);
    return loaded ? std::move(*loaded) : CatalogueMap {};
}

// The main window's own capability, resolved alone: the platform's own plugins add theirs beside it.
ResolvedTables main_capability_tables()
{
    auto document = Json::parse(embedded_file("permissions/capabilities/main.json"), nullptr, false);
    auto capability = parse_capability(document);
    EXPECT_TRUE(capability) << (capability ? "" : capability.error().message);
    // Leaves before the next step dereferences a capability that was never parsed.
    if (!capability)
        return {};
    // The resolver takes a sequence of capabilities. A span of length 1 over the local object
    // passes just this one without copying it.
    auto tables = resolve_capabilities(catalogues(), std::span(&*capability, 1));
    EXPECT_TRUE(tables) << (tables ? "" : tables.error().message);
    return tables ? std::move(*tables) : ResolvedTables {};
}

// JSON arrays compare element by element, so the order of these six entries is part of what the
// tests check.
Json const HTTP_ALLOW_LIST = Json::parse(R"([
    {"url": "https://**"}, {"url": "https://**:*"}, {"url": "http://localhost"}, {"url": "http://localhost:*"},
    {"url": "http://127.0.0.1"}, {"url": "http://127.0.0.1:*"}])");

TEST(MainWindowTable, AllowsExactlyTheGoldenCommands)
{
    auto tables = main_capability_tables();
    std::vector<std::string> allowed;
    // Names and grants are counted apart because a command can be granted more than once. The
    // golden list has 106 names, and two sql commands hold two grants each, which makes 108.
    size_t grants = 0;
    for (auto const& [name, list] : tables.allowed) {
        allowed.push_back(name);
        grants += list.size();
    }
    // Compares position by position, so it holds only when the table is iterated in the same byte
    // order as the golden list. An extra, missing or misplaced name fails it.
    EXPECT_EQ(allowed, GOLDEN_ALLOWED);
    EXPECT_EQ(grants, 108u);
    EXPECT_TRUE(tables.denied.empty());
}

TEST(MainWindowTable, GrantsAreForTheMainWindowsOwnPageWithHttpScopesNumberedInOrder)
{
    auto tables = main_capability_tables();
    // The numbers do not follow the byte order of the names: fetch_send has 3 and
    // fetch_cancel_body has 5, although fetch_cancel_body sorts before fetch_send.
    std::map<std::string, uint64_t> const scoped = {
        { "plugin:http|fetch", 1 }, { "plugin:http|fetch_cancel", 2 }, { "plugin:http|fetch_send", 3 },
        { "plugin:http|fetch_read_body", 4 }, { "plugin:http|fetch_cancel_body", 5 },
    };
    for (auto const& [name, grants] : tables.allowed) {
        SCOPED_TRACE(name);
        // These two commands are granted twice with equal grants. For the others front and back
        // are the same element, so one comparison serves both cases.
        bool const twice = name == "plugin:sql|load" || name == "plugin:sql|select";
        // Must be an ASSERT, because front and back on an empty list are undefined.
        ASSERT_EQ(grants.size(), twice ? 2u : 1u);
        EXPECT_EQ(grants.front(), grants.back());
        auto const& grant = grants.front();
        EXPECT_EQ(grant.origin, OriginKind::Local);
        EXPECT_EQ(grant.windows, std::vector<std::string> { "main" });
        EXPECT_TRUE(grant.webviews.empty());
        auto it = scoped.find(name);
        // Commands outside the scoped map must carry no scope number at all, which differs from
        // having a number that leads to an empty scope.
        EXPECT_EQ(grant.scope, it == scoped.end() ? std::nullopt : std::optional(it->second));
    }

    ASSERT_EQ(tables.command_scopes.size(), 5u);
    // Each http command has its own numbered scope, though all five hold the same list. A number
    // that is absent makes at() throw, which also fails the test.
    for (uint64_t number = 1; number <= 5; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Json(tables.command_scopes.at(number).allow), HTTP_ALLOW_LIST);
        EXPECT_TRUE(tables.command_scopes.at(number).deny.empty());
    }
    // Global scopes are keyed by plugin name instead of by number, so the opener's URL list
    // belongs to the plugin and not to a single grant.
    ASSERT_EQ(tables.global_scopes.size(), 1u);
    EXPECT_EQ(Json(tables.global_scopes.at("opener").allow),
        Json::parse(R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));
    EXPECT_TRUE(tables.global_scopes.at("opener").deny.empty());
}

// The platform's own plugins add their commands beside the main window's table and change nothing in it.
TEST(MainWindowTable, TheRunningAuthorityAddsOnlyThePlatformsOwnCommands)
{
    auto authority = CommandAuthority::load_main_window();
    ASSERT_TRUE(authority) << authority.error().message;
    auto tables = main_capability_tables();
    // This is a copy, so entries can be erased from it while the authority keeps its own table.
    // What is left after the loop is what the other plugins added.
    auto extra = authority->tables().allowed;
    for (auto const& [name, grants] : tables.allowed) {
        auto it = extra.find(name);
        // Guards the dereference and the erase below, neither of which is valid on the end
        // iterator.
        ASSERT_NE(it, extra.end()) << name;
        EXPECT_EQ(it->second, grants) << name;
        extra.erase(it);
    }
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra.begin()->first, "plugin:credential-store|get_store_key");
    // The added command follows the pattern of the main table: local origin, the window "main", no
    // webviews and no scope.
    EXPECT_EQ(extra.begin()->second, (std::vector<Grant> { { OriginKind::Local, { "main" }, {}, std::nullopt } }));
    EXPECT_EQ(authority->tables().command_scopes, tables.command_scopes);
    EXPECT_EQ(authority->tables().global_scopes, tables.global_scopes);
    EXPECT_TRUE(authority->tables().denied.empty());
    // Agrees with the 17 catalogues that the permission catalogue tests count in the common
    // folder, plus one more for the platform.
    EXPECT_EQ(authority->catalogues().size(), 18u);
}

TEST(MainWindowTable, CheckHandsEachCommandItsScopesForTheMainWindowsOwnPageOnly)
{
    auto authority = CommandAuthority::for_main_window();
    auto fetch = authority.allowed("plugin:http|fetch");
    ASSERT_TRUE(fetch);
    EXPECT_EQ(Json(fetch->allow), HTTP_ALLOW_LIST);
    auto open_url = authority.allowed("plugin:opener|open_url");
    ASSERT_TRUE(open_url);
    // The grant for open_url has no scope number, so these four entries can only come from the
    // opener's global scope.
    EXPECT_EQ(open_url->allow.size(), 4u);
    auto select = authority.allowed("plugin:sql|select");
    ASSERT_TRUE(select);
    // An allowed command without scopes gives a result that is present but empty. A command that
    // is not allowed gives no result, as the last line of this test shows.
    EXPECT_TRUE(select->empty());

    struct Case {
        char const* command;
        CommandCaller caller;
        bool admitted;
    };
    // The plugin command is admitted only for a local caller in "main". The command without a
    // plugin prefix is admitted from both local windows, including "settings", but is still
    // refused for a remote origin.
    Case const cases[] = {
        { "plugin:app|version", { OriginKind::Local, "main" }, true },
        { "plugin:app|version", { OriginKind::Local, "settings" }, false },
        { "plugin:app|version", { OriginKind::Remote, "main" }, false },
        { "vault_write", { OriginKind::Local, "main" }, true },
        { "vault_write", { OriginKind::Local, "settings" }, true },
        { "vault_write", { OriginKind::Remote, "main" }, false },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(std::string(test.command) + " from " + test.caller.window_label);
        EXPECT_EQ(authority.check(test.command, test.caller).has_value(), test.admitted);
    }
    // A default-constructed authority has no grants, so it refuses even a command the main window
    // may send.
    EXPECT_FALSE(CommandAuthority {}.allowed("plugin:app|version"));
}

}
}
