/*
 * Checks how a scan of the vault is reduced to what differs from the rows of `vault_index`. The
 * fixture hands a migrated database to the app; a test then writes files, reads their scanned time
 * and size, inserts rows with chosen offsets and scans again with the comparison asked for. The
 * files must come first, because the rows are built from what the plain scan reports. The last
 * test skips disk and database and compares lists in memory, where order and absent values can be
 * set freely.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugins/sql/databases.h"
#include "lib/migrations.h"
#include "support/temp_app.h"
#include "vault/index_comparison.h"
#include "vault/vault_commands.h"

namespace orvane::vault {
namespace {

using orvane::testing::TempApp;
using orvane::testing::write_file;

// Files in a temporary vault beside a real, migrated application database.
class VaultScanAgainstIndex : public ::testing::Test {
protected:
    VaultScanAgainstIndex()
    {
        auto loaded = m_databases->load(APP_DATABASE_URL);
        EXPECT_TRUE(loaded) << loaded.error().message;
        m_temp.app().set_app_database({ m_databases, APP_DATABASE_URL });
    }

    App& app() { return m_temp.app(); }
    void put(std::string const& rel, std::string const& content) { write_file(m_temp.vault() / rel, content); }

    // Takes time and size as JSON so that a test can also store a number such as 1000.5.
    void index(std::string const& rel, Json mtime_ms, Json size)
    {
        auto inserted = m_databases->run(APP_DATABASE_URL, "INSERT INTO vault_index (rel_path, uid, entity_type, mtime_ms, size) VALUES (?, 'u', 'item', ?, ?)",
            Json::array({ rel, std::move(mtime_ms), std::move(size) }), sql::KeepRows::No);
        ASSERT_TRUE(inserted) << inserted.error().message;
    }

    // The plain scan's entry of the file, as the page would have recorded it.
    Json scanned(std::string const& rel)
    {
        auto listing = vault_scan(app());
        EXPECT_TRUE(listing) << listing.error().message;
        for (auto const& entry : *listing) {
            if (entry.at("rel") == rel)
                return entry;
        }
        ADD_FAILURE() << "not scanned: " << rel;
        return Json::object();
    }

    TempApp m_temp;
    // Declared after `m_temp`, whose config folder it needs while it is being built.
    std::shared_ptr<sql::Databases> m_databases = std::make_shared<sql::Databases>(m_temp.config_dir(),
        sql::MigrationLists { { APP_DATABASE_URL, app_migrations() } });
};

TEST_F(VaultScanAgainstIndex, AnswersOnlyTheFilesThatDifferAndTheRowsWithoutFiles)
{
    struct Case {
        char const* rel;
        // The row's time and size against the file's; no row at all when indexed is false.
        bool indexed;
        int64_t mtime_shift;
        int64_t size_shift;
    };
    // Either difference alone is enough: touched.md gets a row 1 ms older than the file, grown.md
    // a row 3 bytes larger with the same time.
    std::vector<Case> const cases = {
        { "notes/F/unchanged.md", true, 0, 0 },
        { "notes/F/new.md", false, 0, 0 },
        { "notes/F/touched.md", true, -1, 0 },
        { "notes/F/grown.md", true, 0, 3 },
        { "notes/G/깊은/바뀐 곳.md", true, 1000, -1 },
        { "attachments/2026-03/0123456789abcdef.png", true, 0, 0 },
        // Left out, though it has no row to compare with.
        { "notes/F/new.md.part", false, 0, 0 },
    };
    for (auto const& file : cases)
        put(file.rel, std::string("text of ") + file.rel);
    for (auto const& file : cases) {
        if (!file.indexed)
            continue;
        auto entry = scanned(file.rel);
        index(file.rel, entry.at("mtime_ms").get<int64_t>() + file.mtime_shift, entry.at("size").get<int64_t>() + file.size_shift);
    }
    index("notes/F/gone.md", 1, 1);
    // A time with a fraction, which no writer stores, matches no file.
    put("notes/F/fraction.md", "x");
    // The size is the true one, so only the half millisecond differs; cutting the stored time to
    // an integer would hide it.
    index("notes/F/fraction.md", scanned("notes/F/fraction.md").at("mtime_ms").get<int64_t>() + 0.5, 1);

    auto answer = vault_scan(app(), "vault_index");
    ASSERT_TRUE(answer) << answer.error().message;
    auto changed = answer->at("changed").get<std::vector<std::string>>();
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string> { "notes/F/fraction.md", "notes/F/grown.md", "notes/F/new.md", "notes/F/touched.md",
                           "notes/G/깊은/바뀐 곳.md" }));
    // The changed files that already have a row; new.md has none and appears in `changed` only.
    auto indexed = answer->at("indexed").get<std::vector<std::string>>();
    std::sort(indexed.begin(), indexed.end());
    EXPECT_EQ(indexed, (std::vector<std::string> { "notes/F/fraction.md", "notes/F/grown.md", "notes/F/touched.md", "notes/G/깊은/바뀐 곳.md" }));
    EXPECT_EQ(answer->at("missing"), Json::array({ "notes/F/gone.md" }));
}

TEST_F(VaultScanAgainstIndex, RefusesAnotherComparisonAndAnUnopenedDatabase)
{
    auto other = vault_scan(app(), "sync_state");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message, "invalid args `against` for command `vault_scan`: expected \"vault_index\"");

    // The argument is valid now, so the call gets as far as the app's database, which is unset
    // although the fixture's stays loaded.
    app().set_app_database({});
    auto unopened = vault_scan(app(), "vault_index");
    ASSERT_FALSE(unopened);
    EXPECT_EQ(unopened.error().message, "vault index unavailable: the database is not open");
}

TEST(CompareWithIndex, KeepsScanOrderForChangedAndIndexOrderForMissing)
{
    std::vector<VaultEntry> const scanned = { { "c.md", 5, 1 }, { "a.md", 5, 1 }, { "b.md", 5, 1 }, { "d.md", 5, 1 } };
    // b.md agrees with its row, d.md differs in the last number (2 against 1), a.md has a row
    // without its first number, and c.md has no row.
    std::vector<IndexedFile> const indexed = {
        { "z.md", 5, 1 }, { "b.md", 5, 1 }, { "d.md", 5, 2 }, { "y.md", std::nullopt, std::nullopt }, { "a.md", std::nullopt, 1 },
    };
    auto changes = compare_with_index(scanned, indexed, index_places(indexed));
    EXPECT_EQ(changes.changed, (std::vector<std::string> { "c.md", "a.md", "d.md" }));
    // Scan order again: the index lists d.md before a.md.
    EXPECT_EQ(changes.indexed, (std::vector<std::string> { "a.md", "d.md" }));
    // A row with no recorded numbers still counts as missing when its file is gone.
    EXPECT_EQ(changes.missing, (std::vector<std::string> { "z.md", "y.md" }));
}

}
}
