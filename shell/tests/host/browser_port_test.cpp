/*
 * Runs the built program in browser mode on a temporary folder and checks which port it takes from
 * run to run. Each run is a real process that prints its address and is then stopped and waited
 * for, so a later run can learn the earlier port only from what was left in the folder.
 */
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/loopback_socket.h"
#include "support/temp_folder.h"

namespace orvane::testing {

namespace {

struct ProgramRun {
    uint16_t port { 0 };
    std::string token;
    std::string standard_error;
};

// Starts the program in browser mode on the folder, reads its address, stops it.
std::optional<ProgramRun> run_once(TempFolder const& folder, std::map<std::string, std::string> extra = {})
{
    // Home and the XDG folders all lie in the temporary folder, so runs on the same folder share
    // their state and the user's own settings stay out of it. Entries in extra are applied last
    // and win.
    std::map<std::string, std::string> environment { { "ORVANE_BROWSER", "1" }, { "ORVANE_PORT", "" }, { "DISPLAY", "" },
        { "WAYLAND_DISPLAY", "" }, { "HOME", folder.path().string() }, { "XDG_CONFIG_HOME", (folder / "config").string() },
        { "XDG_DATA_HOME", (folder / "data").string() }, { "XDG_CACHE_HOME", (folder / "cache").string() } };
    for (auto const& [name, value] : extra)
        environment[name] = value;
    ChildProcess program(program_path(), environment);
    if (!program.started())
        return std::nullopt;
    auto line = program.read_line(std::chrono::seconds(30));
    // Stopping and waiting come before the line is checked, so a run that printed no address is
    // ended too, and the port is free again for the next run.
    program.stop();
    program.wait();
    std::string const prefix = "ORVANE_URL=http://127.0.0.1:";
    if (!line || !line->starts_with(prefix)) {
        ADD_FAILURE() << "no address printed: " << program.standard_error();
        return std::nullopt;
    }
    // The prefix ends with the colon, so this is the index of the first digit. With port 40000 the
    // digits start at 28, the slash is at 33, and substr(28, 5) gives 40000. The 7 added below is
    // the length of "#token=".
    auto colon = prefix.size();
    auto slash = line->find('/', colon);
    return ProgramRun { static_cast<uint16_t>(std::stoi(line->substr(colon, slash - colon))), line->substr(line->find("#token=") + 7),
        program.standard_error() };
}

}

// The page keeps its local storage per origin, so browser mode comes back on the port of its first
// run with the same data folder; the token stays one per run.
TEST(BrowserModePort, KeptAcrossRunsWithAFreshToken)
{
    ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
    TempFolder folder;
    auto first = run_once(folder);
    auto second = run_once(folder);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->port, first->port);
    EXPECT_NE(second->token, first->token);
}

TEST(BrowserModePort, BusyPortFallsBackSaysSoAndIsTriedAgainNextTime)
{
    ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
    TempFolder folder;
    auto first = run_once(folder);
    ASSERT_TRUE(first);

    // Declared outside the block so that the result outlives the holder, which gives the port back
    // at the closing brace, before the third run.
    std::optional<ProgramRun> busy;
    {
        // Another program holds the port meanwhile.
        UniqueFd holder(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        auto address = loopback_address(first->port);
        ASSERT_EQ(::bind(holder.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(holder.get(), 8), 0);
        busy = run_once(folder);
    }
    ASSERT_TRUE(busy);
    EXPECT_NE(busy->port, first->port);
    EXPECT_NE(busy->standard_error.find("port " + std::to_string(first->port) + " of the earlier runs is busy; listening on "
                  + std::to_string(busy->port)),
        std::string::npos)
        << busy->standard_error;

    // The fallback port must not have replaced the remembered one, or this run would come back on
    // busy->port.
    auto freed = run_once(folder);
    ASSERT_TRUE(freed);
    EXPECT_EQ(freed->port, first->port);
}

TEST(BrowserModePort, OrvanePortStillFixesThePort)
{
    ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
    TempFolder folder;
    // Leaves a remembered port in the folder, so the last check shows that ORVANE_PORT goes before
    // it.
    ASSERT_TRUE(run_once(folder));
    uint16_t fixed = 0;
    // Listens only to learn the number of a free port and closes at once, since the program has to
    // bind it itself.
    listen_on_free_port(fixed).reset();
    auto run = run_once(folder, { { "ORVANE_PORT", std::to_string(fixed) } });
    ASSERT_TRUE(run);
    EXPECT_EQ(run->port, fixed);
}

}
