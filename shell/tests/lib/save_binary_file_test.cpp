#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command_client.h"

namespace orvane {

namespace {

namespace fs = std::filesystem;
using testing::CommandClient;

std::string read_file(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(fs::path const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

CommandAnswer save(CommandClient& client, fs::path const& path, std::string const& data_base64)
{
    return client.call("save_binary_file", Json { { "path", path.string() }, { "dataBase64", data_base64 } });
}

std::vector<std::string> names_in(fs::path const& folder)
{
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

TEST(SaveBinaryFile, WritesTheDecodedBytes)
{
    struct Case {
        char const* before; // nullptr: no file yet
        char const* data_base64;
        std::string after;
    };
    std::vector<Case> const cases = {
        { nullptr, "iVBORw0KGgo=", "\x89PNG\r\n\x1a\n" },
        { "a much longer old content", "bmV3", "new" },
        { nullptr, "", "" },
        { "old", "", "" },
    };
    CommandClient client;
    auto target = client.root() / "export.png";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.data_base64);
        fs::remove(target);
        if (c.before)
            write_file(target, c.before);
        auto answer = save(client, target, c.data_base64);
        EXPECT_EQ(answer.kind, CommandAnswer::Kind::Json) << answer.body;
        EXPECT_EQ(answer.body, "null");
        EXPECT_EQ(read_file(target), c.after);
        EXPECT_EQ(names_in(client.root()), (std::vector<std::string> { "export.png" }));
    }
}

TEST(SaveBinaryFile, BadBase64LeavesTheTargetAlone)
{
    CommandClient client;
    auto existing = client.root() / "kept.txt";
    write_file(existing, "keep me");
    auto absent = client.root() / "absent.txt";

    struct Case {
        char const* data_base64;
        char const* message;
    };
    for (auto const& c : { Case { "bmV3!", "Invalid symbol 33, offset 4." }, Case { "bmV", "Invalid padding" },
             Case { "b", "Invalid input length: 1" }, Case { "bmW=", "Invalid last symbol 87, offset 2." } }) {
        SCOPED_TRACE(c.data_base64);
        for (auto const& target : { existing, absent }) {
            auto answer = save(client, target, c.data_base64);
            EXPECT_EQ(answer.kind, CommandAnswer::Kind::Error);
            EXPECT_EQ(answer.body, c.message);
        }
        EXPECT_EQ(read_file(existing), "keep me");
        EXPECT_EQ(names_in(client.root()), (std::vector<std::string> { "kept.txt" }));
    }
}

TEST(SaveBinaryFile, MissingFolderIsNotCreated)
{
    CommandClient client;
    auto target = client.root() / "no-such-folder" / "export.png";
    auto answer = save(client, target, "bmV3");
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Error);
    EXPECT_EQ(answer.body, "No such file or directory");
    EXPECT_FALSE(fs::exists(target.parent_path()));
}

TEST(SaveBinaryFile, FailedWriteKeepsTheExistingFile)
{
    CommandClient client;
    auto target = client.root() / "report.pdf";
    write_file(target, "the user's report");
    // A folder where the temporary file would go makes the write fail even for root.
    fs::create_directory(client.root() / "report.pdf.part");

    auto answer = save(client, target, "bmV3");
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Error);
    EXPECT_EQ(answer.body, "Is a directory");
    EXPECT_EQ(read_file(target), "the user's report");
}

TEST(SaveBinaryFile, WritesThroughASymbolicLink)
{
    CommandClient client;
    auto real = client.root() / "real.bin";
    auto link = client.root() / "link.bin";
    write_file(real, "old");
    fs::create_symlink(real, link);

    auto answer = save(client, link, "bmV3");
    EXPECT_EQ(answer.body, "null");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_file(real), "new");
}

}
