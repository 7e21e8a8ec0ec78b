/*
 * Runs the real program as a child process over a temporary folder and checks what it does with
 * its database at startup. The fixture derives both the path the test opens and the folders handed
 * to the child from that one folder, so the two sides meet at the same file. One test lets the
 * program create the database itself; the other prepares and alters one first, then expects the
 * start to fail.
 */
#include "host/paths.h"
#include "support/child_process.h"
#include "sql/sql_fixture.h"

namespace orvane::sql::testing {

using orvane::testing::ChildProcess;
using orvane::testing::program_path;

namespace {

// A browser-mode start of the real program over temporary folders.
class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
        std::filesystem::create_directories(database_file().parent_path());
    }

    std::filesystem::path database_file() const { return folder.path() / "config" / APP_IDENTIFIER / "lumora-note.db"; }

    // XDG_CONFIG_HOME has to stay the folder that database_file() builds on, or the test would
    // open a different database from the program's.
    ChildProcess start() const
    {
        return ChildProcess(program_path(),
            { { "ORVANE_BROWSER", "1" }, { "ORVANE_PORT", "" }, { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" },
                { "HOME", folder.path().string() }, { "XDG_CONFIG_HOME", (folder.path() / "config").string() },
                { "XDG_DATA_HOME", (folder.path() / "data").string() } });
    }

    TempFolder folder;
};

}

TEST_F(ProgramStart, DatabaseIsMigratedBeforeThePageCanRun)
{
    // Takes away what SetUp made, so the program must create the folders as well as the database.
    std::filesystem::remove_all(folder.path() / "config");
    auto program = start();
    ASSERT_TRUE(program.started());

    // The address is printed only once the shell is built, and with it the database.
    auto line = program.read_line(std::chrono::seconds(30));
    ASSERT_TRUE(line && line->starts_with("ORVANE_URL=")) << program.standard_error();
    auto db = open_database(database_file());
    // The count and the highest version are both 22, so a skipped or failed migration shows up. A
    // new migration changes both numbers.
    EXPECT_EQ(rows(db, "SELECT count(*) AS n, max(version) AS v FROM schema_migrations WHERE success = 1"), Json::parse(R"([{"n": 22, "v": 22}])"));
}

TEST_F(ProgramStart, DatabaseThatDoesNotMatchStopsTheStartWithStatus101)
{
    struct Case {
        char const* tamper;
        char const* cause;
    };
    // The first case keeps the row of version 5 but swaps its checksum; the second adds version
    // 40, above the 22 the program knows.
    Case const cases[] = {
        { "UPDATE schema_migrations SET checksum = zeroblob(48) WHERE version = 5", "migration 5 was changed after it was applied to the database" },
        { "INSERT INTO schema_migrations (version, description, success, checksum, execution_time) VALUES (40, 'newer', 1, zeroblob(48), 1)",
            "migration 40 was applied to the database but is unknown to this program" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.tamper);
        std::filesystem::remove_all(database_file().parent_path());
        std::filesystem::create_directories(database_file().parent_path());
        {
            // The inner scope ends the test's own use of the database before the program opens it.
            auto db = open_database(database_file());
            migrate(db, app_migrations());
            execute(db, c.tamper);
        }

        auto program = start();
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.wait(), 101);
        EXPECT_NE(program.standard_error().find(std::string("running the application failed: plugin sql failed to start: ") + c.cause), std::string::npos)
            << program.standard_error();
    }
}

}
