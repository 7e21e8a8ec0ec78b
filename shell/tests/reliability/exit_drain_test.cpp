/*
 * Starts the real program on a temporary home, sends it 200 saves on separate connections without
 * reading replies, and asks it to stop as soon as one answer arrives. It then collects an answer
 * or its absence for every connection, waits for the program to end, and holds each status against
 * the note on disk. The files are read only after the exit, when the program can no longer change
 * them.
 */
#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "host/paths.h"
#include "reliability/loopback_shell.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace orvane::testing {

namespace {

// Must give the same text for the same index, since the test builds it again to compare. Letters
// repeat after 26 notes, so notes 1 and 27 are both filled with "b" and only the heading tells
// them apart. The closing line shows that the end was written too.
std::string note_content(int index)
{
    // Large enough that the queue takes a while to drain, and different for every note.
    return "# note " + std::to_string(index) + "\n" + std::string(64 * 1024, static_cast<char>('a' + index % 26)) + "\nend\n";
}

// Nothing is returned when the file cannot be opened, while an empty file gives an empty string,
// so a missing note and a truncated one stay distinct.
std::optional<std::string> file_content(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Waits until one of the connections has something to read.
bool any_readable(std::vector<UniqueFd> const& connections, std::chrono::seconds limit)
{
    // One poll covers all connections and returns at the first that is ready. A timeout gives 0
    // and an error gives -1, and both read as false.
    std::vector<pollfd> waiting;
    for (auto const& connection : connections)
        waiting.push_back({ connection.get(), POLLIN, 0 });
    return ::poll(waiting.data(), waiting.size(), static_cast<int>(std::chrono::milliseconds(limit).count())) > 0;
}

}

// A stop request while many saves wait in the serial queue: every save the shell took is carried
// out and answered before it ends, and none is carried out without an answer.
TEST(ExitDrain, StopSignalAnswersEveryQueuedWriteAndLeavesItWhole)
{
    ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
    TempFolder home;
    ChildProcess program(program_path(),
        { { "ORVANE_BROWSER", "1" }, { "ORVANE_PORT", "" }, { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" },
            { "HOME", home.path().string() }, { "XDG_CONFIG_HOME", (home.path() / "config").string() },
            { "XDG_DATA_HOME", (home.path() / "data").string() } });
    ASSERT_TRUE(program.started());
    auto line = program.read_line(std::chrono::seconds(30));
    ASSERT_TRUE(line && line->starts_with("ORVANE_URL=")) << program.standard_error();
    auto port_at = line->find("127.0.0.1:") + 10;
    auto port = static_cast<uint16_t>(std::stoi(line->substr(port_at)));
    auto token = line->substr(line->find("#token=") + 7);
    auto host = "127.0.0.1:" + std::to_string(port);

    constexpr int WRITES = 200;
    // A connection's position is its note's number, and the statuses below keep the same order.
    std::vector<UniqueFd> connections;
    for (int index = 0; index < WRITES; ++index) {
        auto body = Json { { "rel", "notes/n" + std::to_string(index) + ".md" }, { "content", note_content(index) } }.dump();
        std::string request = "POST /__ipc/vault_write HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host + "\r\nX-Orvane-Token: " + token
            + "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        connections.push_back(connect_to(port));
        ASSERT_TRUE(connections.back().is_open() && send_all(connections.back().get(), request)) << "write " << index << " could not be sent";
    }
    // Stop once the first save is answered, while most still wait their turn.
    ASSERT_TRUE(any_readable(connections, std::chrono::seconds(30))) << "no save was answered";
    program.stop(SIGTERM);

    std::vector<int> statuses;
    // Answers are read before waiting for the exit, so the program is never left writing to
    // clients that do not read.
    for (auto const& connection : connections)
        statuses.push_back(read_answer(connection.get(), 60000).status);
    EXPECT_EQ(program.wait(), 0) << program.standard_error();

    auto const notes = home.path() / "data" / APP_IDENTIFIER / "vault" / "notes";
    int answered = 0;
    for (int index = 0; index < WRITES; ++index) {
        SCOPED_TRACE("write " + std::to_string(index));
        auto on_disk = file_content(notes / ("n" + std::to_string(index) + ".md"));
        if (statuses[index] == 200) {
            ++answered;
            ASSERT_TRUE(on_disk.has_value()) << "an acknowledged save is missing";
            EXPECT_EQ(*on_disk, note_content(index)) << "an acknowledged save is not whole";
        } else {
            // Status 0 stands for no answer at all, so an error status fails here even when no
            // file was written.
            EXPECT_EQ(statuses[index], 0) << "a save the shell did not take must not be refused otherwise";
            EXPECT_FALSE(on_disk.has_value()) << "a save was carried out but never answered";
        }
    }
    // One answer was already awaited before the signal, so that one alone would not show that the
    // queue was drained.
    EXPECT_GT(answered, 1) << "saves queued before the stop were dropped";
}

}
