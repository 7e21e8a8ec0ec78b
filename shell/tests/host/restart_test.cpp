#include <string>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/loopback_socket.h"
#include "support/temp_folder.h"

namespace orvane::testing {

namespace {

// Sends one command the way the page's bridge does and gives the raw answer ("" when the connection
// closed without one, as it does for a restart).
std::string post_command(uint16_t port, std::string const& token, std::string const& command)
{
    auto socket = connect_to(port);
    if (!socket.is_open())
        return "<nothing listens>";
    std::string const body = "{}";
    std::string request = "POST /__ipc/" + command + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Orvane-Token: " + token
        + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    if (::write(socket.get(), request.data(), request.size()) != static_cast<ssize_t>(request.size()))
        return "<write failed>";
    std::string answer;
    char buffer[4096];
    for (ssize_t count; (count = ::read(socket.get(), buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<size_t>(count));
    return answer;
}

std::string token_of(std::string const& url_line) { return url_line.substr(url_line.find("#token=") + 7); }

}

// With ORVANE_PORT fixing the port, the re-executed program must find the port free again: nothing
// of the old image (its listener, the connection that asked for the restart) may be inherited.
TEST(ProgramRestart, ComesBackOnTheSameFixedPort)
{
    ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
    TempFolder folder;
    uint16_t port = 0;
    listen_on_free_port(port).reset();
    std::string const address = "ORVANE_URL=http://127.0.0.1:" + std::to_string(port) + "/#token=";
    ChildProcess program(program_path(),
        { { "ORVANE_BROWSER", "1" }, { "ORVANE_PORT", std::to_string(port) }, { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" },
            { "HOME", folder.path().string() }, { "XDG_CONFIG_HOME", (folder / "config").string() },
            { "XDG_DATA_HOME", (folder / "data").string() }, { "XDG_CACHE_HOME", (folder / "cache").string() } });
    ASSERT_TRUE(program.started());

    auto first = program.read_line(std::chrono::seconds(30));
    ASSERT_TRUE(first && first->starts_with(address)) << (first ? *first : program.standard_error());

    // The command never answers: the program replaces itself while the request is open.
    EXPECT_EQ(post_command(port, token_of(*first), "update_restart"), "");

    auto second = program.read_line(std::chrono::seconds(30));
    if (!second) {
        program.stop(SIGKILL);
        program.wait();
        FAIL() << "no second start: " << program.standard_error();
    }
    ASSERT_TRUE(second->starts_with(address)) << *second;
    EXPECT_NE(token_of(*second), token_of(*first));
    auto answer = post_command(port, token_of(*second), "plugin:app%7Cversion");
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;

    program.stop();
    program.wait();
}

}
