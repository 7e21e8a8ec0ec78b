/*
 * Applies the program's migrations to test databases and checks the resulting schema, its
 * constraints and the rows that survive. One path starts from an empty database and runs the whole
 * list. The other, UpgradeFrom, runs only the first migrations, inserts rows in the form of that
 * version, records them, and then runs the full list on top. Both paths must end at the same
 * recorded schema text, so a new migration needs that fixture and the version numbers expected
 * here changed with it.
 */
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "host/assets/embedded_assets.h"
#include "sql/sql_fixture.h"

namespace orvane::sql::testing {

namespace {

// Looks beside this source file through __FILE__, so the source tree must be present when the
// tests run. Binary mode keeps line ends as they are. A missing file yields an empty string, which
// no schema with tables can equal.
std::string golden_schema()
{
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "fixtures" / "schema_v22.sql", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> table_names(Connection& connection)
{
    // Leaves out SQLite's own tables and the one that records migrations, so only the program's
    // tables remain.
    std::set<std::string> names;
    for (auto const& row : rows(connection, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> ?", Json::array({ MIGRATIONS_TABLE })))
        names.insert(row["name"].get<std::string>());
    return names;
}

class AppSchema : public DatabaseTest { };

}

TEST_F(AppSchema, EveryCompiledInMigrationFileIsListedInOrder)
{
    std::set<std::string> files;
    for (auto const& file : embedded_files()) {
        if (file.name.starts_with("migrations/"))
            files.insert(std::string(file.name));
    }
    auto migrations = app_migrations();
    // A file that was added but not listed makes the two counts differ.
    ASSERT_EQ(migrations.size(), files.size());
    for (size_t i = 0; i < migrations.size(); ++i) {
        SCOPED_TRACE(migrations[i].description);
        // Versions run from 1 without gaps, in list order. The upgrade tests depend on this when
        // they treat a number of migrations as a version.
        EXPECT_EQ(migrations[i].version, static_cast<int64_t>(i + 1));
        EXPECT_EQ(migrations[i].kind, MigrationKind::Forward);
        // Each text is a script of CR LF lines that ends in a line end.
        ASSERT_FALSE(migrations[i].sql.empty());
        EXPECT_TRUE(migrations[i].sql.ends_with("\r\n"));
        // The first line feed must directly follow the first carriage return. "A\r\nB\r\n" gives 2
        // and 1 + 1; "A\nB\r\n" gives 1 and 3 + 1, and fails.
        EXPECT_EQ(migrations[i].sql.find('\n'), migrations[i].sql.find("\r\n") + 1);
    }
}

TEST_F(AppSchema, FreshDatabaseReachesVersion22WithItsNineteenTables)
{
    migrate(db, app_migrations());

    // A skipped version would leave the count below the maximum, and a single unsuccessful entry
    // would pull min(success) down to 0.
    EXPECT_EQ(rows(db, "SELECT max(version) AS v, count(*) AS n, min(success) AS ok FROM schema_migrations"),
        Json::parse(R"([{"v": 22, "n": 22, "ok": 1}])"));
    EXPECT_EQ(table_names(db),
        (std::set<std::string> { "app_settings", "attachments", "cross_link_positions", "cross_project_links", "daily_summaries",
            "folder_summary_jobs", "google_event_cache", "holiday_cache", "item_embeddings", "item_rag_index", "notion_page_cache",
            "project_item_deps", "project_item_search_cards", "project_items", "projects", "qor_history", "qor_history_sync",
            "sync_state", "vault_index" }));
    EXPECT_EQ(schema_dump(db), golden_schema());
}

TEST_F(AppSchema, DeletingAFolderRemovesWhatHangsOnItAndKeepsAttachments)
{
    migrate(db, app_migrations());
    // Folder 2 lies inside folder 1, and folder 3 stands apart. Deleting 1 takes 2 with it, and so
    // items 10 and 11, while item 12 stays. Item 11 is also tied to the outside, by a link from
    // item 12 and by a position stored for folder 3, so those rows must go although their other
    // end survives.
    execute(db, R"(
        INSERT INTO projects (id, name, uid) VALUES (1, '업무', 'a1'), (3, '다른 폴더', 'a3');
        INSERT INTO projects (id, name, parent_id, uid) VALUES (2, '하위', 1, 'a2');
        INSERT INTO project_items (id, project_id, title, uid) VALUES (10, 1, '위', 'b10'), (11, 2, '아래', 'b11'), (12, 3, '밖', 'b12');
        INSERT INTO project_item_deps (from_item_id, to_item_id) VALUES (10, 11);
        INSERT INTO cross_project_links (from_item_id, to_item_id) VALUES (12, 11);
        INSERT INTO cross_link_positions (project_id, item_id, pos_x, pos_y) VALUES (3, 11, 1.5, 2.5);
        INSERT INTO project_item_search_cards (item_id, keyword) VALUES (11, '검색');
        INSERT INTO folder_summary_jobs (project_id, state) VALUES (1, 'pending'), (2, 'ready');
        INSERT INTO attachments (id, item_id, display_path) VALUES ('00000000000000aa', 11, 'attachments/2025-01/00000000000000aa.png');
        INSERT INTO item_rag_index (item_id, content_hash) VALUES (11, 'h');
        DELETE FROM projects WHERE id = 1;
    )");

    EXPECT_EQ(rows(db, "SELECT id FROM projects"), Json::parse(R"([{"id": 3}])"));
    EXPECT_EQ(rows(db, "SELECT id FROM project_items"), Json::parse(R"([{"id": 12}])"));
    // Every row inserted into these tables has at least one end in the deleted branch, so each
    // table must now be empty.
    for (char const* table : { "project_item_deps", "cross_project_links", "cross_link_positions", "project_item_search_cards", "folder_summary_jobs" }) {
        SCOPED_TRACE(table);
        EXPECT_EQ(rows(db, std::string("SELECT count(*) AS n FROM ") + table), Json::parse(R"([{"n": 0}])"));
    }
    // The attachment row outlives its item with item_id set to null, so its stored path is not
    // lost.
    EXPECT_EQ(rows(db, "SELECT id, item_id FROM attachments"), Json::parse(R"([{"id": "00000000000000aa", "item_id": null}])"));
    // The search index is cleaned up by its own code, not by the cascade.
    EXPECT_EQ(rows(db, "SELECT item_id FROM item_rag_index"), Json::parse(R"([{"item_id": 11}])"));
}

TEST_F(AppSchema, ConstraintsRefuseWhatTheTablesForbid)
{
    migrate(db, app_migrations());
    execute(db, R"(
        INSERT INTO projects (id, uid) VALUES (1, 'p1');
        INSERT INTO project_items (id, project_id, uid) VALUES (1, 1, 'i1'), (2, 1, 'i2');
        INSERT INTO project_item_deps (from_item_id, to_item_id) VALUES (1, 2);
    )");
    struct Case {
        char const* statement;
        // SQLite's message is compared whole, so rewording a CHECK in the schema changes the text
        // expected here.
        char const* error; // empty when it must succeed
    };
    // The cases share one database and run in order, so accepted rows stay for the later ones. The
    // pair (1, 2) is refused as a duplicate but (2, 1) is accepted, since the key is the ordered
    // pair. Project 99 does not exist, and 'done' is not among the three allowed states.
    Case const cases[] = {
        { "INSERT INTO project_item_deps (from_item_id, to_item_id) VALUES (1, 2)", "UNIQUE constraint failed: project_item_deps.from_item_id, project_item_deps.to_item_id" },
        { "INSERT INTO project_item_deps (from_item_id, to_item_id) VALUES (2, 1)", "" },
        { "INSERT INTO project_items (project_id, uid) VALUES (1, 'i1')", "UNIQUE constraint failed: project_items.uid" },
        { "INSERT INTO project_items (project_id, uid) VALUES (99, 'i3')", "FOREIGN KEY constraint failed" },
        { "INSERT INTO folder_summary_jobs (project_id, state) VALUES (1, 'done')", "CHECK constraint failed: state IN ('pending', 'generating', 'ready')" },
        { "INSERT INTO folder_summary_jobs (project_id, state) VALUES (1, 'generating')", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.statement);
        auto outcome = run_query(db, c.statement, Json::array(), KeepRows::No);
        // Success becomes an empty string, so one comparison serves both kinds of case.
        EXPECT_EQ(outcome ? std::string() : outcome.error().message, c.error);
    }
}

// A database written by an older program, at the version it stopped at, with rows of that time.
struct Upgrade {
    // How many migrations run before the seed, which is also the version the database then has.
    size_t from;
    std::string seed;
    // Tables whose rows must come through unchanged. Each needs at least one row from the seed, or
    // the test stops.
    std::vector<char const*> kept_tables;
    // Runs last, for what the later migrations fill in or clear on purpose.
    std::function<void(Connection&)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints it for the parameter in place of
// the raw bytes of the struct.
void PrintTo(Upgrade const& upgrade, std::ostream* out)
{
    *out << "database at version " << upgrade.from;
}

class UpgradeFrom : public AppSchema, public ::testing::WithParamInterface<Upgrade> { };

// Two nested folders and two items, written without a uid, so the version 7 case can require that
// the migrations create one for each.
constexpr char const* NOTE_ROWS_AT_7 = R"(
    INSERT INTO projects (id, name, parent_id) VALUES (1, '업무', NULL), (2, '하위', 1);
    INSERT INTO project_items (id, project_id, kind, title, content, completed, updated_at)
        VALUES (1, 1, 'todo', '보고서', '- [x] 초안', 1, '2024-03-01 09:00:00'), (2, 2, 'memo', '메모', '본문', 0, '2024-03-02 10:00:00');
    INSERT INTO project_item_deps (from_item_id, to_item_id) VALUES (1, 2);
    INSERT INTO attachments (id, item_id, display_path, description) VALUES ('0123456789abcdef', 1, 'attachments/2024-03/0123456789abcdef.png', '그림');
    INSERT INTO app_settings (key, value) VALUES ('theme', 'dark');
    INSERT INTO project_item_search_cards (item_id, keyword) VALUES (1, '검색');
)";
// Runs after the rows above and gives them uids. Item 1 becomes 101, which is 65 in hexadecimal,
// the uid the vault_index row names. The offset of 100 keeps item uids apart from those of folders
// 1 and 2.
constexpr char const* NOTE_ROWS_AT_14 = R"(
    UPDATE projects SET uid = printf('%016x', id);
    UPDATE project_items SET uid = printf('%016x', id + 100), content_updated_at = '2024-01-01 00:00:00';
    INSERT INTO vault_index (rel_path, uid, entity_type) VALUES ('notes/업무/보고서.md', '0000000000000065', 'item');
)";

std::vector<char const*> const NOTE_TABLES = { "projects", "project_items", "project_item_deps", "attachments", "app_settings", "project_item_search_cards" };

INSTANTIATE_TEST_SUITE_P(OlderDatabases, UpgradeFrom,
    ::testing::Values(
        Upgrade { 7, NOTE_ROWS_AT_7, NOTE_TABLES,
            [](Connection& db) {
                // UNION ALL keeps duplicates, so two folders and two items give four rows, and a
                // uid used twice would show as fewer than 4 distinct values. Plain UNION would
                // hide it.
                auto uids = rows(db, "SELECT uid FROM projects UNION ALL SELECT uid FROM project_items");
                std::set<std::string> distinct;
                for (auto const& row : uids) {
                    ASSERT_TRUE(row["uid"].is_string());
                    std::string uid = row["uid"];
                    EXPECT_EQ(uid.size(), 16u);
                    EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos) << uid;
                    distinct.insert(uid);
                }
                EXPECT_EQ(distinct.size(), 4u);
                // content_updated_at must take over each item's old updated_at. completed_at stays
                // null even for item 1, which was already completed.
                EXPECT_EQ(rows(db, "SELECT id, content_updated_at, completed_at, favorite, show_on_calendar FROM project_items ORDER BY id"),
                    Json::parse(R"([{"id": 1, "content_updated_at": "2024-03-01 09:00:00", "completed_at": null, "favorite": 0, "show_on_calendar": 0},
                                    {"id": 2, "content_updated_at": "2024-03-02 10:00:00", "completed_at": null, "favorite": 0, "show_on_calendar": 0}])"));
            } },
        Upgrade { 14, std::string(NOTE_ROWS_AT_7) + NOTE_ROWS_AT_14, NOTE_TABLES,
            [](Connection& db) {
                // vault_index is not in NOTE_TABLES, so its row is counted here.
                EXPECT_EQ(rows(db, "SELECT count(*) AS n FROM vault_index"), Json::parse(R"([{"n": 1}])"));
            } },
        Upgrade { 15, std::string(NOTE_ROWS_AT_7) + NOTE_ROWS_AT_14 + R"(
                INSERT INTO qor_history (sabun, date, time, cmd) VALUES ('1234', '2024-03-01', '09:00:00', 'LOGIN');
                INSERT INTO qor_history_sync (sabun, date, last_time, fetched_at) VALUES ('1234', '2024-03-01', '09:00:00', '2024-03-01T09:00:01');
            )",
            NOTE_TABLES,
            [](Connection& db) {
                // The account-scoped cache is rebuilt; every day is fetched again.
                EXPECT_EQ(rows(db, "SELECT (SELECT count(*) FROM qor_history) + (SELECT count(*) FROM qor_history_sync) AS n"), Json::parse(R"([{"n": 0}])"));
            } },
        Upgrade { 21, std::string(NOTE_ROWS_AT_7) + NOTE_ROWS_AT_14 + R"(
                UPDATE projects SET system = 1 WHERE id = 2;
                UPDATE project_items SET favorite = 1, show_on_calendar = 1 WHERE id = 1;
                INSERT INTO notion_page_cache VALUES ('0123456789abcdef0123456789abcdef', '회의록', '', '# 회의', '', '2024-03-05T08:00:00.000000');
                INSERT INTO folder_summary_jobs (project_id, state, generation) VALUES (1, 'pending', 3);
                INSERT INTO qor_history (date, time, com_cd, cmd, class) VALUES ('2024-03-01', '09:00:00', 'C1', 'LOGIN', 'K');
                INSERT INTO sync_state (rel_path, file_id, remote_updated_ms) VALUES ('notes/업무/보고서.md', 'f1', 1709251200000);
            )",
            { "projects", "project_items", "project_item_deps", "attachments", "app_settings", "project_item_search_cards",
                "notion_page_cache", "folder_summary_jobs", "qor_history", "sync_state", "vault_index" },
            [](Connection& db) {
                // Items completed before the timestamp existed have no completion time.
                EXPECT_EQ(rows(db, "SELECT completed_at FROM project_items WHERE completed = 1"), Json::parse(R"([{"completed_at": null}])"));
            } }),
    [](auto const& info) { return "Version" + std::to_string(info.param.from); });

TEST_P(UpgradeFrom, KeepsItsRowsAndEndsLikeAFreshDatabase)
{
    auto const& upgrade = GetParam();
    // Stops at the older version, because the seed is written for the columns that version has.
    migrate(db, first_migrations(upgrade.from));
    execute(db, upgrade.seed);
    std::map<std::string, Json> before;
    // Both reads order by rowid, so old and new rows can be paired by position.
    for (auto const* table : upgrade.kept_tables)
        before[table] = rows(db, std::string("SELECT * FROM ") + table + " ORDER BY rowid");

    // Gets the full list, including what already ran. The 22 entries counted below show that the
    // earlier migrations were not recorded a second time.
    migrate(db, app_migrations());

    EXPECT_EQ(rows(db, "SELECT count(*) AS n, max(version) AS v FROM schema_migrations"), Json::parse(R"([{"n": 22, "v": 22}])"));
    EXPECT_EQ(schema_dump(db), golden_schema());
    for (auto const& [table, old_rows] : before) {
        SCOPED_TRACE(table);
        // With no old rows the comparison below would pass without checking anything.
        ASSERT_FALSE(old_rows.empty());
        auto now = rows(db, "SELECT * FROM " + table + " ORDER BY rowid");
        ASSERT_EQ(now.size(), old_rows.size());
        // Columns added later are new; every column the row had keeps its value.
        for (size_t i = 0; i < now.size(); ++i) {
            // Walks the old row's columns, so added ones are ignored. A column that disappeared
            // reads as null and differs from any value that was set.
            for (auto const& [column, value] : old_rows[i].items())
                EXPECT_EQ(now[i][column], value) << column;
        }
    }
    upgrade.check(db);
}

}
