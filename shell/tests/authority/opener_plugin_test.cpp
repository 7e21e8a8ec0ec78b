/*
 * Checks which addresses the opener plugin opens and what it answers for the rest. The fixture
 * points ORVANE_OPENER_LOG at a file in the harness folder, so an opened address becomes a line of
 * text there. The single test sends every payload through the router first and then compares the
 * whole log, which shows both what was opened and that refused calls left nothing behind.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/router_harness.h"
#include "support/scoped_environment.h"
#include "host/plugins/opener_plugin.h"

namespace orvane {
namespace {

class OpenerPlugin : public ::testing::Test {
protected:
    OpenerPlugin()
    {
        // Members are initialised before this body runs, so the environment variable is already
        // set when the plugin is registered.
        register_opener_plugin(harness.router().plugins());
    }

    // Reads the whole file afresh on each call. If nothing has created the log, the result is an
    // empty string.
    std::string logged() const
    {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Declaration order matters: the log path needs the harness folder, and the environment
    // variable needs the log path.
    testing::RouterHarness harness;
    std::filesystem::path log = harness.folder() / "opened.log";
    testing::ScopedEnvironment logged_opener { "ORVANE_OPENER_LOG", log.string() };
};

TEST_F(OpenerPlugin, OpensOnlyAddressesInsideTheUrlScope)
{
    struct Case {
        Json payload;
        int status;
        Json answer;
    };
    Case const cases[] = {
        { { { "url", "mailto:someone@example.com" } }, 200, nullptr },
        { { { "url", "tel:+82-2-123-4567" } }, 200, nullptr },
        { { { "url", "http://example.com/a?b=c#d" } }, 200, nullptr },
        { { { "url", "https://example.com:8443/x" } }, 200, nullptr },
        { { { "url", "HTTPS://Example.com/" } }, 200, nullptr },
        { { { "url", "file:///etc/passwd" } }, 400, "Not allowed to open url file:///etc/passwd" },
        { { { "url", "javascript:alert(1)" } }, 400, "Not allowed to open url javascript:alert(1)" },
        { { { "url", "ftp://example.com/" } }, 400, "Not allowed to open url ftp://example.com/" },
        { { { "url", "/etc/passwd" } }, 400, "Not allowed to open url /etc/passwd" },
        { { { "url", "https://example.com/a b" } }, 400, "Not allowed to open url https://example.com/a b" },
        { { { "url", "https://example.com/\nhttps://forged" } }, 400, "Not allowed to open url https://example.com/\nhttps://forged" },
        { { { "url", "file:///tmp/x" }, { "with", "firefox" } }, 400, "Not allowed to open url file:///tmp/x with firefox" },
        { { { "url", "https://example.com/" }, { "with", "sh" } }, 400, "opening with a named program is not supported on this platform: sh" },
        { Json::object(), 400, "invalid args `url` for command `open_url`: missing required key url" },
        { { { "url", 7 } }, 400, "invalid args `url` for command `open_url`: expected a string" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.payload.dump());
        auto response = harness.command("plugin:opener|open_url", test.payload);
        EXPECT_EQ(response.status, test.status);
        EXPECT_EQ(Json::parse(response.body, nullptr, false), test.answer);
    }
    EXPECT_EQ(logged(),
        "mailto:someone@example.com\n"
        "tel:+82-2-123-4567\n"
        "http://example.com/a?b=c#d\n"
        "https://example.com:8443/x\n"
        "https://Example.com/\n");
}

}
}
