/*
 * Checks that a write with an index record changes the file and its `vault_index` row together or
 * changes neither. Tests write through the app and read back both sides: the file from disk, the
 * rows through the same database object the app was given. The helper class is kept apart from the
 * gtest fixture so that the table of failures can build a new vault for each case. A trigger that
 * rejects inserts, or a folder standing where the file should go, has to be in place before the
 * write it is meant to spoil.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugins/sql/databases.h"
#include "lib/migrations.h"
#include "support/temp_app.h"
#include "vault/vault_commands.h"

namespace orvane::vault {
namespace {

using orvane::testing::read_file;
using orvane::testing::TempApp;
using orvane::testing::write_file;

// SHA-256 of "abc".
constexpr char const* ABC_SHA256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// A vault whose writes keep their vault_index rows in a real, migrated application database.
class IndexedVault {
public:
    IndexedVault()
    {
        auto loaded = m_databases->load(APP_DATABASE_URL);
        EXPECT_TRUE(loaded) << loaded.error().message;
        m_temp.app().set_app_database({ m_databases, APP_DATABASE_URL });
    }

    std::filesystem::path vault() const { return m_temp.vault(); }

    // `index` carries the row's uid and entity type, and optionally `replaces`, the path of the
    // file that this one takes over from.
    Result<Json> write(std::string const& rel, std::string const& content, Json index)
    {
        return vault_write(m_temp.app(), rel, content, std::move(index));
    }

    void run(std::string const& query)
    {
        auto done = m_databases->run(APP_DATABASE_URL, query, Json::array(), sql::KeepRows::No);
        ASSERT_TRUE(done) << done.error().message;
    }

    // Sorted by path so that tests can rely on row positions. A failed query is recorded as a test
    // failure and gives an empty array.
    Json index_rows()
    {
        auto rows = m_databases->run(APP_DATABASE_URL, "SELECT rel_path, uid, entity_type, mtime_ms, size, last_hash FROM vault_index ORDER BY rel_path",
            Json::array(), sql::KeepRows::Yes);
        EXPECT_TRUE(rows) << rows.error().message;
        return rows ? rows->rows : Json::array();
    }

private:
    TempApp m_temp;
    std::shared_ptr<sql::Databases> m_databases = std::make_shared<sql::Databases>(m_temp.config_dir(),
        sql::MigrationLists { { APP_DATABASE_URL, app_migrations() } });
};

class VaultIndexedWrite : public ::testing::Test, public IndexedVault { };

TEST_F(VaultIndexedWrite, TheFileAndItsRowLandTogether)
{
    auto written = write("notes/F/a.md", "abc", { { "uid", "00000000000000a1" }, { "entity_type", "item" } });
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(read_file(vault() / "notes/F/a.md"), "abc");
    // The time comes from the write's own answer, so answer and row must agree; the size is the 3
    // bytes of "abc".
    EXPECT_EQ(index_rows(), Json::array({ { { "rel_path", "notes/F/a.md" }, { "uid", "00000000000000a1" }, { "entity_type", "item" },
        { "mtime_ms", written->at("mtime_ms") }, { "size", 3 }, { "last_hash", ABC_SHA256 } } }));
}

TEST_F(VaultIndexedWrite, ARenamedFileReplacesTheOldFileAndItsRow)
{
    ASSERT_TRUE(write("notes/Old/a.md", "old", { { "uid", "00000000000000a1" }, { "entity_type", "item" } }));
    ASSERT_TRUE(write("notes/Old/keep.md", "other", { { "uid", "00000000000000b2" }, { "entity_type", "item" } }));
    auto written = write("notes/New/b.md", "abc", { { "uid", "00000000000000a1" }, { "entity_type", "item" }, { "replaces", "notes/Old/a.md" } });
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_FALSE(std::filesystem::exists(vault() / "notes/Old/a.md"));
    EXPECT_EQ(read_file(vault() / "notes/New/b.md"), "abc");
    auto rows = index_rows();
    // The old row is gone and its neighbour stays; "notes/New" sorts before "notes/Old".
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("rel_path"), "notes/New/b.md");
    EXPECT_EQ(rows[1].at("rel_path"), "notes/Old/keep.md");

    // Replacing a file by itself keeps it.
    ASSERT_TRUE(write("notes/New/b.md", "again", { { "uid", "00000000000000a1" }, { "entity_type", "item" }, { "replaces", "notes/New/b.md" } }));
    // Removing the replaced path without comparing it to the written one would delete the new
    // content here.
    EXPECT_EQ(read_file(vault() / "notes/New/b.md"), "again");
    EXPECT_EQ(index_rows().size(), 2u);
}

TEST(VaultIndexedWriteFailures, WhenTheFileOrTheRowFailsNeitherLands)
{
    struct Case {
        char const* name;
        std::function<void(IndexedVault&)> arrange;
        Json index;
        char const* message_start;
    };
    std::vector<Case> const cases = {
        { "the row is refused",
            [](IndexedVault& test) {
                // Raising ABORT makes SQLite fail the insert, so the write has to give up the file
                // as well.
                test.run("CREATE TRIGGER refuse_rows BEFORE INSERT ON vault_index BEGIN SELECT RAISE(ABORT, 'no rows today'); END");
            },
            { { "uid", "00000000000000a1" }, { "entity_type", "item" } }, "파일 저장 실패: " },
        // A folder in the file's place makes the rename fail after the row went in.
        { "the rename fails",
            [](IndexedVault& test) { std::filesystem::create_directories(test.vault() / "notes/F/a.md/inside"); },
            { { "uid", "00000000000000a1" }, { "entity_type", "item" } }, "파일 저장 실패: " },
        { "the record has no uid", [](IndexedVault&) {}, { { "entity_type", "item" } }, "invalid args `index` for command `vault_write`" },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        // Built anew because a trigger or a blocking folder would carry over into the next case.
        IndexedVault fresh;
        write_file(fresh.vault() / "notes/F/kept.md", "kept");
        test_case.arrange(fresh);

        auto written = fresh.write("notes/F/a.md", "abc", test_case.index);
        ASSERT_FALSE(written);
        // A backward search from position 0 can match only at the start, which makes this a prefix
        // test.
        EXPECT_EQ(written.error().message.rfind(test_case.message_start, 0), 0u) << written.error().message;
        EXPECT_EQ(fresh.index_rows(), Json::array());
        // Not `exists`, since the rename case leaves its own folder at this path.
        EXPECT_FALSE(std::filesystem::is_regular_file(fresh.vault() / "notes/F/a.md"));
        EXPECT_FALSE(std::filesystem::exists(fresh.vault() / "notes/F/a.md.part"));
        EXPECT_EQ(read_file(fresh.vault() / "notes/F/kept.md"), "kept");
    }
}

TEST_F(VaultIndexedWrite, AFailedWriteKeepsTheOldContentAndRow)
{
    ASSERT_TRUE(write("notes/F/a.md", "abc", { { "uid", "00000000000000a1" }, { "entity_type", "item" } }));
    auto before = index_rows();
    // Added only after the first write, which must succeed. It stops the second write too, because
    // replacing an existing row also goes through an insert.
    run("CREATE TRIGGER refuse_rows BEFORE INSERT ON vault_index BEGIN SELECT RAISE(ABORT, 'no rows today'); END");
    ASSERT_FALSE(write("notes/F/a.md", "new content", { { "uid", "00000000000000a1" }, { "entity_type", "item" } }));
    EXPECT_EQ(read_file(vault() / "notes/F/a.md"), "abc");
    // Compares whole rows, so a new time, size or hash would show.
    EXPECT_EQ(index_rows(), before);
}

}
}
