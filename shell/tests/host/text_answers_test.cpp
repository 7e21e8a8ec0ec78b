#include <stdexcept>

#include <gtest/gtest.h>

#include "host/plugins/dialog_plugin.h"
#include "lib/dispatcher.h"
#include "stt/rt_state.h"
#include "reliability/loopback_shell.h"
#include "support/router_harness.h"

namespace orvane::testing {

namespace {

constexpr char const* REPLACEMENT = "\xef\xbf\xbd"; // U+FFFD in UTF-8

// Folders below a name that is not UTF-8, as a home folder made on another system may be.
AppPaths foreign_named_folders(TempFolder const& folder)
{
    return { folder / "data\xff", folder / "config\xff", folder / "data\xff" };
}

// Reads the event stream until the text has come, or the wait runs out.
bool stream_shows(int socket, std::string& received, std::string const& text)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (received.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready { socket, POLLIN, 0 };
        char buffer[4096];
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0)
            return false;
        auto n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        received.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

}

// An event whose payload holds a name that is not UTF-8 reaches the page replaced, instead of
// throwing on the thread that emitted it.
TEST(TextAnswers, EventWithTextThatIsNotUtf8ReachesThePageReplaced)
{
    LoopbackShell shell;
    auto page = connect_to(shell.port());
    ASSERT_TRUE(page.is_open());
    ASSERT_TRUE(send_all(page.get(), "GET /__ipc/events HTTP/1.1\r\nHost: " + shell.host() + "\r\nX-Orvane-Token: " + LoopbackShell::TOKEN + "\r\n\r\n"));
    std::string received;
    ASSERT_TRUE(stream_shows(page.get(), received, ": connected")) << received;
    shell.app().events().emit("vault-changed", Json { { "paths", { "notes/copied\xff.md" } } });
    EXPECT_TRUE(stream_shows(page.get(), received, std::string("\"notes/copied") + REPLACEMENT + ".md\"")) << received;
}

// Bytes that are not UTF-8 reach the page as U+FFFD through every kind of answer: a command's
// value, a plugin's error (the file chooser's, which answers from inside GTK's handler), and a
// plugin that throws is answered like the program's own commands.
TEST(TextAnswers, TextThatIsNotUtf8IsAnsweredWithReplacementsAndNothingThrows)
{
    stt::RtState speech_state; // outlives the runtime's tasks
    RouterHarness shell(foreign_named_folders);
    shell.router().set_own_commands([&](CommandRequest request, Responder responder) {
        return invoke_dispatcher(shell.app(), speech_state, std::move(request), std::move(responder));
    });
    register_dialog_plugin(shell.router().plugins(), shell.app(), {});
    shell.app().show_file_dialog = [](FileDialogRequest, FileDialogDone done) {
        done(make_error("the chosen path is not valid UTF-8: /home/\xff.png"));
    };
    shell.router().plugins().add("plugin:dialog|save", [](CommandRequest const&, Responder, CommandScope const&) {
        throw std::runtime_error("the chooser broke");
    });

    struct Case {
        char const* command;
        int status;
        char const* expected_part;
    };
    std::string const replaced_folder = std::string("data") + REPLACEMENT;
    std::string const replaced_file = std::string("/home/") + REPLACEMENT + ".png";
    Case const cases[] = {
        { "vault_root", 200, replaced_folder.c_str() },
        { "plugin:dialog|open", 400, replaced_file.c_str() },
        { "plugin:dialog|save", 400, "the chooser broke" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.command);
        auto response = shell.command(c.command);
        EXPECT_EQ(response.status, c.status) << response.body;
        EXPECT_EQ(response.content_type, "application/json");
        auto parsed = Json::parse(response.body, nullptr, false);
        ASSERT_TRUE(parsed.is_string()) << response.body;
        EXPECT_NE(parsed.get<std::string>().find(c.expected_part), std::string::npos) << response.body;
    }
}

}
