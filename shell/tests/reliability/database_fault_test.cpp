#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "host/paths.h"
#include "host/plugins/sql/databases.h"
#include "reliability/crash_journal.h"
#include "reliability/database_batches.h"
#include "reliability/reliability_runs.h"
#include "reliability/small_disk.h"
#include "sql/sql_fixture.h"
#include "support/child_process.h"

namespace orvane::testing {

namespace {

using sql::testing::open_database;
using sql::testing::rows;

std::filesystem::path writer_path()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "database_crash_writer";
}

std::string read_file(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void write_file(std::filesystem::path const& file, std::string const& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The files beside the database whose names say they hold a damaged one.
std::vector<std::filesystem::path> damaged_files(std::filesystem::path const& folder)
{
    std::vector<std::filesystem::path> found;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

// The texts SQLite gives when a write finds no room: a full disk, a file at its size limit.
bool tells_of_no_room(std::string const& message)
{
    return message.find("database or disk is full") != std::string::npos || message.find("disk I/O error") != std::string::npos;
}

// Saves one batch the way the page saves a settings page or an import: many statements in one query.
Result<sql::QueryOutcome> save_batch(sql::Databases& databases, std::string const& batch, size_t value_size)
{
    std::string query;
    Json values = Json::array();
    for (int row = 0; row < BATCH_ROWS; ++row) {
        query += "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now'));\n";
        values.push_back(import_key(batch, row));
        values.push_back(batch + std::string(value_size, 'v'));
    }
    return databases.run(BATCH_DATABASE_URL, query, values, sql::KeepRows::No);
}

size_t largest_file(std::filesystem::path const& folder)
{
    size_t largest = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file())
            largest = std::max<size_t>(largest, entry.file_size());
    }
    return largest;
}

// The number of rows of each batch found in the database.
std::map<std::string, int> saved_batches(sql::Databases& databases)
{
    std::map<std::string, int> found;
    auto keys = databases.run(BATCH_DATABASE_URL, "SELECT key FROM app_settings WHERE key LIKE 'reliability_import_%'", Json::array(), sql::KeepRows::Yes);
    EXPECT_TRUE(keys) << keys.error().message;
    for (auto const& row : keys ? keys->rows : Json::array()) {
        auto key = row["key"].get<std::string>().substr(std::string("reliability_import_").size());
        found[key.substr(0, key.rfind('_'))]++;
    }
    return found;
}

// A migrated database with one setting, as a previous run left it.
void make_database(std::filesystem::path const& file)
{
    auto db = open_database(file);
    sql::testing::migrate(db, app_migrations());
    sql::testing::execute(db, "INSERT INTO app_settings (key, value, updated_at) VALUES ('theme', 'dark', datetime('now'))");
}

}

// A writer killed in the middle of batched saves leaves every batch whole: all of its rows or none,
// and every batch it finished still there.
TEST(DatabaseFaults, KilledDuringBatchedWritesLeavesEveryTransactionWhole)
{
    auto settings = reliability_runs(10);
    SCOPED_TRACE(settings.describe());
    ASSERT_TRUE(std::filesystem::exists(writer_path())) << writer_path() << " is not built";
    TempFolder folder;
    auto const journal = (folder.path() / "journal").string();
    std::mt19937_64 random(settings.seed);
    std::uniform_int_distribution<int> kill_after_ms(0, 80);

    size_t offset = 0;
    std::set<std::string> committed_imports;
    std::string committed_settings;
    int torn = 0;
    for (int run = 0; run < settings.runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        {
            ChildProcess writer(writer_path(),
                { { "ORVANE_CRASH_JOURNAL", journal }, { "ORVANE_CRASH_DATABASE_DIR", folder.path().string() },
                    { "ORVANE_CRASH_SEED", std::to_string(settings.seed * 1000003ull + static_cast<unsigned>(run)) } });
            ASSERT_TRUE(writer.started());
            auto ready = writer.read_line(std::chrono::seconds(30));
            ASSERT_TRUE(ready && *ready == "ready") << (ready ? *ready : "no answer");
            std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms(random)));
        } // SIGKILL, then reaped.

        // The batch the kill interrupted may be there or not, but only whole.
        std::string running_settings;
        for (auto const& step : read_journal(journal, offset)) {
            if (step.end == JournalStep::End::Failed)
                ADD_FAILURE() << step.kind << " " << step.first << " failed: " << step.failure;
            if (step.kind == 'S')
                (step.end == JournalStep::End::Done ? committed_settings : running_settings) = step.first;
            if (step.kind == 'I' && step.end == JournalStep::End::Done)
                committed_imports.insert(step.first);
        }

        auto db = open_database(folder.path() / "lumora-note.db");
        auto setting_values = rows(db, "SELECT DISTINCT value FROM app_settings WHERE key LIKE 'reliability_setting_%'");
        auto setting_count = rows(db, "SELECT count(*) AS n FROM app_settings WHERE key LIKE 'reliability_setting_%'");
        bool const none_yet = committed_settings.empty() && setting_values.empty();
        bool const whole = setting_values.size() == 1 && setting_count[0]["n"] == BATCH_ROWS
            && (setting_values[0]["value"] == committed_settings || setting_values[0]["value"] == running_settings);
        EXPECT_TRUE(none_yet || whole) << setting_values.dump();
        torn += !(none_yet || whole);
        // An interrupted save that made it in is what later runs build on.
        if (whole)
            committed_settings = setting_values[0]["value"].get<std::string>();
        std::map<std::string, int> imported;
        for (auto const& row : rows(db, "SELECT key FROM app_settings WHERE key LIKE 'reliability_import_%'")) {
            auto key = row["key"].get<std::string>().substr(std::string("reliability_import_").size());
            imported[key.substr(0, key.rfind('_'))]++;
        }
        for (auto const& [batch, count] : imported) {
            EXPECT_EQ(count, BATCH_ROWS) << "import " << batch;
            torn += count != BATCH_ROWS;
        }
        for (auto const& batch : committed_imports) {
            EXPECT_TRUE(imported.contains(batch)) << "the finished import " << batch << " is gone";
            torn += !imported.contains(batch);
        }
        EXPECT_EQ(rows(db, "PRAGMA integrity_check"), Json::parse(R"([{"integrity_check": "ok"}])"));
    }
    print_figure("database_torn_transactions", torn, "transactions");
}

// A database file that SQLite reads as damaged is kept aside and a migrated, empty one takes its
// place; a sound one, or one of a newer program, is never replaced.
TEST(DatabaseFaults, DamagedFileAtStartIsSetAsideAndMadeAnew)
{
    struct Case {
        char const* name;
        void (*damage)(std::filesystem::path const& file);
        bool rebuilt;
    };
    Case const cases[] = {
        { "text in place of a database", [](auto const& file) { write_file(file, "meeting notes, not a database\n"); }, true },
        { "a header cut short", [](auto const& file) { write_file(file, read_file(file).substr(0, 40)); }, true },
        { "the first page overwritten",
            [](auto const& file) {
                auto bytes = read_file(file);
                std::mt19937 random(7);
                for (size_t i = 16; i < 4096 && i < bytes.size(); ++i)
                    bytes[i] = static_cast<char>(random());
                write_file(file, bytes);
            },
            true },
        { "a log of garbage beside a sound database", [](auto const& file) { write_file(file.string() + "-wal", std::string(5000, '\x5a')); }, false },
        { "a sound database", [](auto const&) { }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto const file = folder.path() / "lumora-note.db";
        make_database(file);
        c.damage(file);
        auto const before = read_file(file);
        std::vector<std::filesystem::path> told;
        sql::Databases databases(folder.path(), { { BATCH_DATABASE_URL, app_migrations() } }, [&](auto const& aside) { told.push_back(aside); });

        auto loaded = databases.load(BATCH_DATABASE_URL);
        ASSERT_TRUE(loaded) << loaded.error().message;
        auto theme = databases.run(BATCH_DATABASE_URL, "SELECT value FROM app_settings WHERE key = 'theme'", Json::array(), sql::KeepRows::Yes);
        ASSERT_TRUE(theme) << theme.error().message;
        EXPECT_EQ(theme->rows.empty(), c.rebuilt) << theme->rows.dump();
        auto kept = damaged_files(folder.path());
        if (c.rebuilt) {
            ASSERT_EQ(told.size(), 1u);
            ASSERT_EQ(std::count(kept.begin(), kept.end(), told[0]), 1);
            EXPECT_EQ(read_file(told[0]), before) << "the damaged file is kept as it was";
        } else {
            EXPECT_EQ(told.size() + kept.size(), 0u);
        }
    }
}

// The real program over a damaged database starts, says so, and marks the vault for the page to
// rebuild the database from it; a database of a newer program still stops the start.
TEST(DatabaseFaults, ProgramStartsOverADamagedDatabaseAndRebuildsFromTheVault)
{
    ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
    TempFolder folder;
    auto const config = folder.path() / "config" / APP_IDENTIFIER;
    std::filesystem::create_directories(config);
    write_file(config / "lumora-note.db", std::string(8192, '\x01'));

    ChildProcess program(program_path(),
        { { "ORVANE_BROWSER", "1" }, { "ORVANE_PORT", "" }, { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" }, { "HOME", folder.path().string() },
            { "XDG_CONFIG_HOME", (folder.path() / "config").string() }, { "XDG_DATA_HOME", (folder.path() / "data").string() } });
    ASSERT_TRUE(program.started());
    auto line = program.read_line(std::chrono::seconds(30));
    program.stop();
    program.wait();
    ASSERT_TRUE(line && line->starts_with("ORVANE_URL=")) << program.standard_error();
    EXPECT_NE(program.standard_error().find("[sql] 데이터베이스 파일이 손상되어 새로 만듭니다"), std::string::npos) << program.standard_error();
    auto const kept = damaged_files(config);
    ASSERT_EQ(kept.size(), 1u);
    // The marker names the kept file, for the page to tell the user where it is.
    auto const marker = read_file(folder.path() / "data" / APP_IDENTIFIER / "vault-reset.flag");
    EXPECT_EQ(Json::parse(marker, nullptr, false), (Json { { "damaged_database", kept[0].string() } })) << marker;
    auto db = open_database(config / "lumora-note.db");
    EXPECT_EQ(rows(db, "SELECT count(*) AS n FROM schema_migrations WHERE success = 1"), Json::parse(R"([{"n": 22}])"));
}

// A database that runs out of room answers the failing write with SQLite's error, keeps none of that
// write, keeps every write answered before, and takes writes again once there is room.
TEST(DatabaseFaults, FullDiskAnswersTheErrorAndKeepsEverySavedBatch)
{
    auto settings = reliability_runs(12);
    SCOPED_TRACE(settings.describe());
    TempFolder base;
    auto const folder = base.path() / "config";
    SmallDisk disk(folder);
    std::cout << "disk full simulated with " << (disk.is_tmpfs() ? "a 2 MiB tmpfs" : "RLIMIT_FSIZE") << std::endl;
    // A file size limit counts from zero, so it is set above the database as it stands.
    auto room_above_database = [&](size_t room) { return disk.is_tmpfs() ? room : largest_file(folder) + room; };
    std::mt19937_64 random(settings.seed);
    std::set<std::string> saved;
    int lost = 0;
    int refusals = 0;
    {
        sql::Databases databases(folder, { { BATCH_DATABASE_URL, app_migrations() } });
        ASSERT_TRUE(databases.load(BATCH_DATABASE_URL));
        for (int run = 0; run < settings.runs; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            disk.leave_free(room_above_database(64 * 1024 + random() % (512 * 1024)));
            // Writes go on until the disk refuses one, or a run's worth is written.
            std::string refused;
            for (int attempt = 0; attempt < 40; ++attempt) {
                auto const batch = std::to_string(run) + "r" + std::to_string(random());
                auto outcome = save_batch(databases, batch, 2000 + random() % 6000);
                if (outcome) {
                    saved.insert(batch);
                    continue;
                }
                EXPECT_TRUE(tells_of_no_room(outcome.error().message)) << outcome.error().message;
                refused = batch;
                ++refusals;
                break;
            }
            if (!refused.empty()) {
                // A single row is refused as well while the disk stays full.
                auto one = databases.run(BATCH_DATABASE_URL, "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, datetime('now'))",
                    Json::array({ "reliability_single_" + refused, std::string(64 * 1024, 's') }), sql::KeepRows::No);
                if (!one) {
                    EXPECT_TRUE(tells_of_no_room(one.error().message)) << one.error().message;
                }
            }
            // Room enough for the log to grow to its checkpoint.
            disk.leave_free(room_above_database(disk.is_tmpfs() ? SmallDisk::SIZE : 64 * 1024 * 1024));
            auto found = saved_batches(databases);
            EXPECT_FALSE(found.contains(refused)) << "the refused batch " << refused << " is partly there";
            for (auto const& batch : saved) {
                EXPECT_EQ(found[batch], BATCH_ROWS) << "saved batch " << batch;
                lost += found[batch] != BATCH_ROWS;
            }
            // With room again the database takes writes; old batches go so the small disk lasts,
            // but the last run's stay for the reopened database.
            auto const keeper = std::to_string(run) + "kept";
            auto after = save_batch(databases, keeper, 100);
            ASSERT_TRUE(after) << "no write taken once there was room: " << after.error().message;
            saved.insert(keeper);
            if (run + 1 == settings.runs)
                break;
            for (auto it = saved.begin(); it != saved.end();) {
                if (*it == keeper) {
                    ++it;
                    continue;
                }
                auto removed = databases.run(BATCH_DATABASE_URL, "DELETE FROM app_settings WHERE key LIKE ?", Json::array({ "reliability_import_" + *it + "_%" }),
                    sql::KeepRows::No);
                ASSERT_TRUE(removed) << removed.error().message;
                it = saved.erase(it);
            }
            ASSERT_TRUE(databases.run(BATCH_DATABASE_URL, "DELETE FROM app_settings WHERE key LIKE 'reliability_single_%'", Json::array(), sql::KeepRows::No));
            ASSERT_TRUE(databases.run(BATCH_DATABASE_URL, "PRAGMA wal_checkpoint(TRUNCATE)", Json::array(), sql::KeepRows::Yes));
        }
    }
    EXPECT_GT(refusals, 0) << "the disk never filled";

    // What was saved is there after the program starts again.
    sql::Databases reopened(folder, { { BATCH_DATABASE_URL, app_migrations() } });
    ASSERT_TRUE(reopened.load(BATCH_DATABASE_URL));
    auto found = saved_batches(reopened);
    for (auto const& batch : saved) {
        EXPECT_EQ(found[batch], BATCH_ROWS) << "saved batch " << batch << " after reopening";
        lost += found[batch] != BATCH_ROWS;
    }
    auto check = reopened.run(BATCH_DATABASE_URL, "PRAGMA integrity_check", Json::array(), sql::KeepRows::Yes);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->rows, Json::parse(R"([{"integrity_check": "ok"}])"));
    print_figure("database_full_disk_lost_writes", lost, "batches");
}

}
