/*
 * These tests apply lists of migrations to a fresh database file and compare the schema and the
 * `schema_migrations` table with what each run should leave. They cover what is recorded for a
 * migration, a second run that must change nothing, databases that disagree with the list, a
 * migration that fails halfway, and lists out of order. A database is first brought to a known
 * version with `migrate`, which expects success; `apply_migrations` is called directly where the
 * refusal itself is examined.
 */
#include <openssl/evp.h>

#include "sql/sql_fixture.h"

namespace orvane::sql::testing {

namespace {

// Works out the expected checksum apart from the runner, over the exact bytes of the text
// including its line ends. SHA-384 gives 384 bits, hence 48 bytes.
std::vector<unsigned char> sha384_bytes(std::string const& text)
{
    std::vector<unsigned char> digest(48);
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha384(), nullptr);
    return digest;
}

class MigrationRunner : public DatabaseTest { };

}

TEST_F(MigrationRunner, RecordsEveryMigrationWithItsChecksumAndTime)
{
    auto migrations = app_migrations();
    migrate(db, migrations);

    auto records = rows(db, "SELECT version, description, success, checksum, execution_time, installed_on FROM schema_migrations ORDER BY version");
    // The loop pairs records with list entries by index, so the sizes must match first. The
    // records are sorted by version, which makes the pairing depend on the application's list
    // being in ascending order too.
    ASSERT_EQ(records.size(), migrations.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(migrations[i].description);
        EXPECT_EQ(records[i]["version"], migrations[i].version);
        EXPECT_EQ(records[i]["description"], migrations[i].description);
        EXPECT_EQ(records[i]["success"], 1);
        EXPECT_EQ(records[i]["checksum"].get<std::vector<unsigned char>>(), sha384_bytes(migrations[i].sql));
        EXPECT_GE(records[i]["execution_time"].get<int64_t>(), 0);
        EXPECT_TRUE(records[i]["installed_on"].is_string());
    }
}

TEST_F(MigrationRunner, DatabaseAlreadyCurrentRunsNothing)
{
    migrate(db, app_migrations());
    auto records = rows(db, "SELECT * FROM schema_migrations");
    auto schema_version = rows(db, "PRAGMA schema_version");
    // The two measures complement each other: total_changes counts rows inserted, updated or
    // deleted on this connection, while schema_version moves when the schema changes. A second run
    // that rewrote a record or recreated a table would move one of them.
    auto changes = db.total_changes();

    migrate(db, app_migrations());

    EXPECT_EQ(db.total_changes(), changes);
    EXPECT_EQ(rows(db, "PRAGMA schema_version"), schema_version);
    EXPECT_EQ(rows(db, "SELECT * FROM schema_migrations"), records);
}

TEST_F(MigrationRunner, RefusesADatabaseThatDoesNotMatchTheList)
{
    struct Case {
        char const* name;
        char const* tamper; // run on a database at version 22
        std::function<void(std::vector<Migration>&)> change_list;
        char const* error;
    };
    // In the second case list[4] is version 5, because versions start at 1. The text added there
    // is just an SQL comment, so a change that has no effect on the schema is refused as well.
    Case const cases[] = {
        { "recorded checksum differs", "UPDATE schema_migrations SET checksum = zeroblob(48) WHERE version = 3", {},
            "migration 3 was changed after it was applied to the database" },
        { "program's text differs", "", [](auto& list) { list[4].sql += "-- 고침\r\n"; },
            "migration 5 was changed after it was applied to the database" },
        { "unknown recorded version",
            "INSERT INTO schema_migrations (version, description, success, checksum, execution_time) VALUES (23, 'newer', 1, zeroblob(48), 1)", {},
            "migration 23 was applied to the database but is unknown to this program" },
        { "half-done record", "UPDATE schema_migrations SET success = 0 WHERE version = 22", {},
            "migration 22 was left half done; the database must be repaired before use" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own database, so the damage done by one does not decide the error of
        // the next.
        TempFolder other;
        auto database = open_database(other.path() / "lumora-note.db");
        migrate(database, app_migrations());
        execute(database, c.tamper);
        auto list = app_migrations();
        // An empty std::function throws when called; cases that change the database and not the
        // list leave it empty.
        if (c.change_list)
            c.change_list(list);

        auto applied = apply_migrations(database, list);

        ASSERT_FALSE(applied);
        EXPECT_EQ(applied.error().message, c.error);
    }
}

TEST_F(MigrationRunner, FailingMigrationIsRolledBackAndStopsTheRest)
{
    migrate(db, first_migrations(2));
    auto list = first_migrations(3);
    // The first statement succeeds and the second fails, so a surviving table `half` would show
    // that the migration was not undone as a whole.
    list.push_back({ 4, "broken", "CREATE TABLE half (x INTEGER);\r\nINSERT INTO missing VALUES (1);\r\n" });
    list.push_back({ 5, "after", "CREATE TABLE later (x INTEGER);\r\n" });

    auto applied = apply_migrations(db, list);

    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().message, "migration 4 (broken) failed: no such table: missing");
    // Version 3 stays applied; nothing of 4 and nothing after it.
    EXPECT_EQ(rows(db, "SELECT group_concat(version) AS versions FROM (SELECT version FROM schema_migrations ORDER BY version)"), Json::parse(R"([{"versions": "1,2,3"}])"));
    EXPECT_EQ(rows(db, "SELECT name FROM sqlite_master WHERE name IN ('half', 'later', 'item_rag_index')"),
        Json::parse(R"([{"name": "item_rag_index"}])"));
}

TEST_F(MigrationRunner, AppliesInVersionOrderWhateverTheListOrder)
{
    // Version 2 inserts into the table that version 1 creates, so running the list as written
    // would fail. The backward entry must be neither run nor recorded: if it ran, the table read
    // below would be gone.
    std::vector<Migration> list {
        { 2, "second", "INSERT INTO steps VALUES ('two');\r\n" },
        { 1, "first", "CREATE TABLE steps (name TEXT);\r\n" },
        { 3, "going back", "DROP TABLE steps;\r\n", MigrationKind::Backward },
    };
    migrate(db, list);
    EXPECT_EQ(rows(db, "SELECT name FROM steps"), Json::parse(R"([{"name": "two"}])"));
    EXPECT_EQ(rows(db, "SELECT group_concat(version) AS versions FROM (SELECT version FROM schema_migrations ORDER BY version)"), Json::parse(R"([{"versions": "1,2"}])"));
}

}
