/*
 * Sends commands and plain requests to the router from the app's own origin and from a foreign
 * one, and checks who gets an answer. The fixture registers five plugins and one command of the
 * app's own, and counts how often that command runs. A command first has to pass the table of
 * grants, then needs a plugin or the own-command handler to take it, and each stage has its own
 * refusal. The counter shows whether a refused call still reached the handler.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "host/plugins/app_plugin.h"
#include "host/plugins/clipboard_plugin.h"
#include "host/plugins/dialog_plugin.h"
#include "host/plugins/event_plugin.h"
#include "host/plugins/opener_plugin.h"
#include "support/router_harness.h"

namespace orvane {
namespace {

using testing::RouterHarness;

constexpr char const* OWN = RouterHarness::ORIGIN;
constexpr char const* FOREIGN = "https://evil.example";

// Builds an ordinary page request and then overwrites its origin header, so calls from the two
// origins differ in nothing else.
HttpResponse command_from(RouterHarness& harness, std::string const& origin, std::string const& name, std::string body = "{}")
{
    auto request = RouterHarness::page_request("POST", std::string(IPC_PREFIX) + name, std::move(body));
    request.headers["origin"] = origin;
    return harness.send(std::move(request));
}

class RouterAcl : public ::testing::Test {
protected:
    // Only some of the granted plugins are registered. Window and menu are left out on purpose of
    // the cases below, where a granted command with no plugin must get a different answer from a
    // command that is not granted.
    RouterAcl()
    {
        auto& plugins = harness.router().plugins();
        register_opener_plugin(plugins);
        register_dialog_plugin(plugins, harness.app(), {});
        register_clipboard_plugin(plugins, harness.app());
        register_event_plugin(plugins, harness.app());
        register_app_plugin(plugins, "Orvane Note", "1.5.2");
        // Returning false tells the router that the name is not one of the app's own, and the page
        // gets a 404. Returning true means the command was taken and the responder has been used.
        harness.router().set_own_commands([this](CommandRequest request, Responder responder) {
            if (request.name != "vault_write")
                return false;
            ++own_commands_run;
            responder.json("written");
            return true;
        });
    }

    RouterHarness harness;
    // Atomic, so the count stays correct even if the handler runs on a thread other than the
    // test's.
    std::atomic<int> own_commands_run { 0 };
};

TEST_F(RouterAcl, AnswersRefusesOrReportsUnsupportedByTheTable)
{
    struct Case {
        char const* command;
        char const* origin;
        int status;
        char const* body; // JSON text
    };
    // The status tells which stage answered. An ungranted plugin command gets 403 even when its
    // plugin is registered, as with dialog|message, or does not exist, as with nobody|anything. A
    // granted one without a plugin gets 400 "not supported", as with window|title. Names without a
    // plugin prefix are not in the table, so vault_unknown passes from our own page and ends as
    // 404. The 400s for event and clipboard come from the plugins themselves.
    Case const cases[] = {
        { "plugin:app|version", OWN, 200, R"("1.5.2")" },
        { "plugin:app|name", OWN, 200, R"("Orvane Note")" },
        { "plugin:dialog|open", OWN, 200, "null" },
        { "plugin:event|emit", OWN, 400, R"("invalid event name")" },
        { "plugin:clipboard-manager|read_text", OWN, 400, R"("the clipboard holds no text")" },
        { "vault_write", OWN, 200, R"("written")" },
        { "vault_unknown", OWN, 404, R"("Command vault_unknown not found")" },
        { "plugin:window|title", OWN, 400, R"("Command plugin:window|title is not supported on this platform")" },
        { "plugin:menu|new", OWN, 400, R"("Command plugin:menu|new is not supported on this platform")" },
        { "plugin:dialog|message", OWN, 403, R"("Command plugin:dialog|message not allowed by ACL")" },
        { "plugin:updater|check", OWN, 403, R"("Command plugin:updater|check not allowed by ACL")" },
        { "plugin:window|minimize", OWN, 403, R"("Command plugin:window|minimize not allowed by ACL")" },
        { "plugin:opener|open_path", OWN, 403, R"("Command plugin:opener|open_path not allowed by ACL")" },
        { "plugin:clipboard-manager|write_text", OWN, 403,
            R"("Command plugin:clipboard-manager|write_text not allowed by ACL")" },
        { "plugin:app|app_hide", OWN, 403, R"("Command plugin:app|app_hide not allowed by ACL")" },
        { "plugin:window-state|restore_state", OWN, 403,
            R"("Command plugin:window-state|restore_state not allowed by ACL")" },
        { "plugin:nobody|anything", OWN, 403, R"("Command plugin:nobody|anything not allowed by ACL")" },
        { "plugin:app|version", FOREIGN, 403, R"("Command plugin:app|version not allowed by ACL")" },
        { "vault_write", FOREIGN, 403, R"("Command vault_write not allowed by ACL")" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(std::string(test.command) + " from " + test.origin);
        auto response = command_from(harness, test.origin, test.command);
        EXPECT_EQ(response.status, test.status);
        // Both sides are parsed, so the comparison is of JSON values and not of spacing or
        // escapes.
        EXPECT_EQ(Json::parse(response.body, nullptr, false), Json::parse(test.body));
    }
    // Only the one call from our own page reached the command.
    EXPECT_EQ(own_commands_run, 1);
}

TEST_F(RouterAcl, RefusesAForeignOriginBeforeReadingItsPayload)
{
    // The body is broken JSON. A 403 instead of a complaint about the payload shows that the
    // origin is judged first.
    auto response = command_from(harness, FOREIGN, "vault_write", "{not json");
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(Json::parse(response.body), "Command vault_write not allowed by ACL");
    EXPECT_EQ(own_commands_run, 0);
}

TEST_F(RouterAcl, RefusesOtherRequestsFromAForeignOriginToo)
{
    // An asset, the event stream and a page: the origin rule covers plain GET requests as well as
    // commands.
    for (auto const* target : { "/__asset/%2Fetc%2Fhostname", "/__ipc/events", "/index.html" }) {
        SCOPED_TRACE(target);
        // A new request is needed on every pass, because sending moves it away.
        auto request = RouterHarness::page_request("GET", target);
        request.headers["origin"] = FOREIGN;
        EXPECT_EQ(harness.send(std::move(request)).status, 403);
    }
}

}
}
