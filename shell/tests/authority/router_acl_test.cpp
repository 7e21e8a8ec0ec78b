#include <atomic>

#include <gtest/gtest.h>

#include "authority/router_harness.h"
#include "host/plugins/app_plugin.h"
#include "host/plugins/clipboard_plugin.h"
#include "host/plugins/dialog_plugin.h"
#include "host/plugins/event_plugin.h"
#include "host/plugins/opener_plugin.h"

namespace orvane {
namespace {

using testing::RouterHarness;

constexpr char const* FOREIGN = "https://evil.example";

class RouterAcl : public ::testing::Test {
protected:
    RouterAcl()
    {
        auto& plugins = harness.router().plugins();
        register_opener_plugin(plugins);
        register_dialog_plugin(plugins, harness.app(), {});
        register_clipboard_plugin(plugins, harness.app());
        register_event_plugin(plugins, harness.app());
        register_app_plugin(plugins, "Orvane Note", "1.5.2");
        harness.router().set_own_commands([this](CommandRequest request, Responder responder) {
            if (request.name != "vault_write")
                return false;
            ++own_commands_run;
            responder.json("written");
            return true;
        });
    }

    RouterHarness harness;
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
    Case const cases[] = {
        { "plugin:app|version", RouterHarness::OWN_ORIGIN, 200, R"("1.5.2")" },
        { "plugin:app|name", RouterHarness::OWN_ORIGIN, 200, R"("Orvane Note")" },
        { "plugin:dialog|open", RouterHarness::OWN_ORIGIN, 200, "null" },
        { "plugin:event|emit", RouterHarness::OWN_ORIGIN, 400, R"("invalid event name")" },
        { "plugin:clipboard-manager|read_text", RouterHarness::OWN_ORIGIN, 400, R"("the clipboard holds no text")" },
        { "vault_write", RouterHarness::OWN_ORIGIN, 200, R"("written")" },
        { "vault_unknown", RouterHarness::OWN_ORIGIN, 404, R"("Command vault_unknown not found")" },
        { "plugin:window|title", RouterHarness::OWN_ORIGIN, 400, R"("Command plugin:window|title is not supported on this platform")" },
        { "plugin:menu|new", RouterHarness::OWN_ORIGIN, 400, R"("Command plugin:menu|new is not supported on this platform")" },
        { "plugin:dialog|message", RouterHarness::OWN_ORIGIN, 403, R"("Command plugin:dialog|message not allowed by ACL")" },
        { "plugin:updater|check", RouterHarness::OWN_ORIGIN, 403, R"("Command plugin:updater|check not allowed by ACL")" },
        { "plugin:window|minimize", RouterHarness::OWN_ORIGIN, 403, R"("Command plugin:window|minimize not allowed by ACL")" },
        { "plugin:opener|open_path", RouterHarness::OWN_ORIGIN, 403, R"("Command plugin:opener|open_path not allowed by ACL")" },
        { "plugin:clipboard-manager|write_text", RouterHarness::OWN_ORIGIN, 403,
            R"("Command plugin:clipboard-manager|write_text not allowed by ACL")" },
        { "plugin:app|app_hide", RouterHarness::OWN_ORIGIN, 403, R"("Command plugin:app|app_hide not allowed by ACL")" },
        { "plugin:window-state|restore_state", RouterHarness::OWN_ORIGIN, 403,
            R"("Command plugin:window-state|restore_state not allowed by ACL")" },
        { "plugin:nobody|anything", RouterHarness::OWN_ORIGIN, 403, R"("Command plugin:nobody|anything not allowed by ACL")" },
        { "plugin:app|version", FOREIGN, 403, R"("Command plugin:app|version not allowed by ACL")" },
        { "vault_write", FOREIGN, 403, R"("Command vault_write not allowed by ACL")" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(std::string(test.command) + " from " + test.origin);
        auto response = harness.command(test.command, Json::object(), test.origin);
        EXPECT_EQ(response.status, test.status);
        EXPECT_EQ(Json::parse(response.body, nullptr, false), Json::parse(test.body));
    }
    // Only the one call from our own page reached the command.
    EXPECT_EQ(own_commands_run, 1);
}

TEST_F(RouterAcl, RefusesAForeignOriginBeforeReadingItsPayload)
{
    auto response = harness.send("POST", "/__ipc/vault_write", { { "content-type", "application/json" }, { "origin", FOREIGN } }, "{not json");
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(Json::parse(response.body), "Command vault_write not allowed by ACL");
    EXPECT_EQ(own_commands_run, 0);
}

TEST_F(RouterAcl, RefusesOtherRequestsFromAForeignOriginToo)
{
    for (auto const* target : { "/__asset/%2Fetc%2Fhostname", "/__ipc/events", "/index.html" }) {
        SCOPED_TRACE(target);
        EXPECT_EQ(harness.send("GET", target, { { "origin", FOREIGN } }).status, 403);
    }
    EXPECT_EQ(harness.send("GET", "/index.html").status, 200);
}

}
}
