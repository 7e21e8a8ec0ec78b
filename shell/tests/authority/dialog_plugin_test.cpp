/*
 * Sends dialog commands through the router and checks the status and JSON answer of each one.
 * Without a chooser on the app, the answers come from a script file holding one JSON value per
 * line. When show_file_dialog is set, the page's options go to that callback and the value it
 * passes to done becomes the answer. Each test registers the plugin on its harness before the
 * first command. The order of scripted calls matters, because each call that gets as far as the
 * script takes the next answer from it.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "support/router_harness.h"
#include "host/plugins/dialog_plugin.h"

namespace orvane {
namespace {

using testing::RouterHarness;

struct Call {
    char const* command;
    Json options;
    int status;
    Json answer;
};

void expect_answers(RouterHarness& harness, std::vector<Call> const& calls)
{
    for (size_t i = 0; i < calls.size(); ++i) {
        // The number counts from 1, so a failure in a list that repeats a command still points to
        // one call.
        SCOPED_TRACE("call " + std::to_string(i + 1) + ": " + calls[i].command);
        auto response = harness.command(calls[i].command, calls[i].options);
        EXPECT_EQ(response.status, calls[i].status);
        // Parsing runs with exceptions off, so a body that is not JSON becomes a discarded value
        // and fails the comparison instead of ending the test with a throw.
        EXPECT_EQ(Json::parse(response.body, nullptr, false), calls[i].answer);
    }
}

std::filesystem::path write_script(RouterHarness const& harness, std::string const& text)
{
    auto file = harness.folder() / "dialogs.jsonl";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is handed to the plugin.
    std::ofstream(file) << text;
    return file;
}

TEST(DialogPlugin, BrowserModeTakesTheScriptedAnswersInOrderThenCancels)
{
    RouterHarness harness;
    // The blank second line is skipped and the spaces before "/notes" are ignored. That leaves
    // four answers for five calls: a path, null, a list and a path. The fifth call finds nothing
    // left and gets null.
    auto script = write_script(harness, "\"/home/me/picture.png\"\n\nnull\n[\"/a.md\", \"/b.md\"]\n  \"/notes\"\n");
    register_dialog_plugin(harness.router().plugins(), harness.app(), script);
    Json const save { { "defaultPath", "picture.png" }, { "filters", { { { "name", "PNG 이미지" }, { "extensions", { "png" } } } } } };
    expect_answers(harness, {
        { "plugin:dialog|save", save, 200, "/home/me/picture.png" },
        { "plugin:dialog|open", Json::object(), 200, nullptr },
        { "plugin:dialog|open", { { "multiple", true } }, 200, { "/a.md", "/b.md" } },
        { "plugin:dialog|open", { { "directory", true }, { "title", "폴더 선택" } }, 200, "/notes" },
        { "plugin:dialog|save", save, 200, nullptr },
    });
}

TEST(DialogPlugin, RefusesMalformedOptionsAndScripts)
{
    RouterHarness harness;
    // The line is valid JSON but an object, which is none of the three accepted kinds.
    auto script = write_script(harness, "{\"path\": \"/x\"}\n");
    register_dialog_plugin(harness.router().plugins(), harness.app(), script);
    expect_answers(harness, {
        { "plugin:dialog|open", { { "multiple", "yes" } }, 400, "invalid args `multiple` for command `open`: expected a boolean" },
        { "plugin:dialog|save", { { "filters", { "png" } } }, 400, "invalid args `filters` for command `save`: expected a list of {name, extensions}" },
        { "plugin:dialog|save", { { "title", 3 } }, 400, "invalid args `title` for command `save`: expected a string" },
        { "plugin:dialog|open", Json::object(), 400, "dialog script line 1 is not a path, a list of paths or null" },
    });
}

TEST(DialogPlugin, WithoutAScriptEveryDialogIsCancelled)
{
    RouterHarness harness;
    register_dialog_plugin(harness.router().plugins(), harness.app(), {});
    // A cancelled dialog is a successful call with a null answer, not an error.
    expect_answers(harness, {
        { "plugin:dialog|open", Json::object(), 200, nullptr },
        { "plugin:dialog|save", Json::object(), 200, nullptr },
    });

    RouterHarness missing;
    // A script path that cannot be read shows up as a 400 on the first dialog command, not at
    // registration.
    register_dialog_plugin(missing.router().plugins(), missing.app(), missing.folder() / "absent.jsonl");
    auto response = missing.command("plugin:dialog|open");
    EXPECT_EQ(response.status, 400);
    EXPECT_NE(response.body.find("cannot read the dialog script"), std::string::npos) << response.body;
}

// Window mode hands the page's options to the desktop's chooser as they were given.
TEST(DialogPlugin, WindowModeAsksTheDesktopChooser)
{
    RouterHarness harness;
    register_dialog_plugin(harness.router().plugins(), harness.app(), {});
    std::vector<FileDialogRequest> asked;
    // The chooser is set after the plugin was registered, so the plugin has to look it up when a
    // command runs. A copy taken at registration would miss it.
    harness.app().show_file_dialog = [&asked](FileDialogRequest request, FileDialogDone done) {
        asked.push_back(request);
        // Calling done with null stands for a cancelled chooser, and the page then sees status 200
        // with null.
        done(request.kind == FileDialogRequest::Kind::Save ? Json("/chosen/name.png") : Json(nullptr));
    };
    expect_answers(harness, {
        { "plugin:dialog|save", { { "title", "저장" }, { "defaultPath", "/home/me/name.png" }, { "filters", { { { "name", "이미지" }, { "extensions", { "png", "jpg" } } } } } },
            200, "/chosen/name.png" },
        { "plugin:dialog|open", { { "multiple", true }, { "directory", false } }, 200, nullptr },
    });
    // Stops the test here if a request is missing, since the lines below index both entries.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "저장");
    EXPECT_EQ(asked[0].default_path, "/home/me/name.png");
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].name, "이미지");
    EXPECT_EQ(asked[0].filters[0].extensions, (std::vector<std::string> { "png", "jpg" }));
    EXPECT_EQ(asked[1].kind, FileDialogRequest::Kind::Open);
    EXPECT_TRUE(asked[1].multiple);
    EXPECT_FALSE(asked[1].directory);
}

}
}
