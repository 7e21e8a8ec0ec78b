/*
 * These tests send the SQL plugin's load, execute, select and close commands through the router
 * and compare the answers, error texts included, with what the page should receive. Each test gets
 * a fresh temporary folder, and setup registers the plugin with a preloaded, migrated database, so
 * statements can be sent at once. Helpers build the payload, block until the answer comes and
 * return either the parsed JSON or the error text. Failing batches are followed by a select that
 * shows whether anything of them stayed. A small writer builds the binary form of a batch.
 */
#include <future>

#include "host/app.h"
#include "host/assets/asset_lookup.h"
#include "host/plugins/sql/sql_plugin.h"
#include "host/router.h"
#include "host/url_codec.h"
#include "sql/sql_fixture.h"

namespace orvane::sql::testing {

namespace {

constexpr char const* DB = "sqlite:lumora-note.db";

// The shell's router with the SQL plugin, as the page reaches it, over a temporary configuration folder.
class SqlPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto config = Json::parse(R"({"sql": {"preload": ["sqlite:lumora-note.db"]}})");
        // The preload entry makes registration itself open and migrate the database, which is why
        // tests send statements without a load command before them.
        auto registered = register_sql_plugin(router.plugins(), app, { { APP_DATABASE_URL, app_migrations() } }, config);
        ASSERT_TRUE(registered) << registered.error().message;
    }

    CommandAnswer call(std::string const& name, Json payload) { return call_with(name, std::move(payload)); }

    // Blocks until the answer has come, so calls made through this helper run strictly one after
    // another. It takes either form of payload, JSON or packed bytes.
    CommandAnswer call_with(std::string const& name, Payload payload)
    {
        std::promise<CommandAnswer> answered;
        auto answer = answered.get_future();
        CommandRequest request;
        request.name = name;
        request.payload = std::move(payload);
        router.invoke(std::move(request), Responder([&answered](CommandAnswer a) { answered.set_value(std::move(a)); }));
        return answer.get();
    }

    Json ok(std::string const& name, Json payload)
    {
        auto answer = call(name, std::move(payload));
        EXPECT_EQ(answer.kind, CommandAnswer::Kind::Json) << answer.body;
        // An error's body is plain text that would make the parser throw, so it is reported above
        // and a null value is returned in its place.
        return answer.kind == CommandAnswer::Kind::Json ? Json::parse(answer.body) : Json();
    }

    Json execute(std::string const& query, Json values = Json::array(), std::string const& db = DB)
    {
        return ok("plugin:sql|execute", { { "db", db }, { "query", query }, { "values", std::move(values) } });
    }

    Json select(std::string const& query, Json values = Json::array())
    {
        return ok("plugin:sql|select", { { "db", DB }, { "query", query }, { "values", std::move(values) } });
    }

    // The error text the page would see.
    std::string failure(std::string const& name, Json payload)
    {
        // A call that unexpectedly succeeds fails the test here and returns its JSON body, which
        // then also shows up in the caller's comparison.
        auto answer = call(name, std::move(payload));
        EXPECT_EQ(answer.kind, CommandAnswer::Kind::Error) << answer.body;
        return answer.body;
    }

    std::string failed_execute(std::string const& query, Json values = Json::array())
    {
        return failure("plugin:sql|execute", { { "db", DB }, { "query", query }, { "values", std::move(values) } });
    }

    TempFolder folder;
    // The folder must be declared before this member, and the router after it, because each
    // initializer uses the members above. The database lands under `config` in the subfolder named
    // by the identifier.
    App app { AppPaths { folder.path() / "data", folder.path() / "config" / APP_IDENTIFIER, folder.path() / "data" } };
    AssetLookup assets { embedded_assets(), std::nullopt };
    Router router { app, assets, CommandAuthority::for_main_window(), RequestGuard {} };
};

}

TEST_F(SqlPlugin, StartCreatesTheMigratedDatabaseInTheConfigurationFolder)
{
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "config" / APP_IDENTIFIER / "lumora-note.db"));
    // The number is the last version in the application's list and has to rise with each migration
    // added.
    EXPECT_EQ(select("SELECT max(version) AS v FROM schema_migrations"), Json::parse(R"([{"v": 22}])"));
    EXPECT_EQ(select("PRAGMA journal_mode"), Json::parse(R"([{"journal_mode": "wal"}])"));
    EXPECT_EQ(select("PRAGMA foreign_keys"), Json::parse(R"([{"foreign_keys": 1}])"));
    // Loading a database that the preload has already opened succeeds and answers with its URL.
    EXPECT_EQ(ok("plugin:sql|load", { { "db", DB } }), DB);
}

TEST_F(SqlPlugin, ValuesKeepTheirTypesBothWays)
{
    struct Case {
        Json value;
        Json stored;
        char const* type;
    };
    // Booleans come back as the integers 1 and 0, and an array comes back as its compact JSON
    // text. The large number is -(2^53 + 1); passing through a double would turn it into
    // -9007199254740992.
    Case const cases[] = {
        { nullptr, nullptr, "null" },
        { 42, 42, "integer" },
        { -9007199254740993, -9007199254740993, "integer" }, // beyond what a double holds exactly
        { 3.5, 3.5, "real" },
        { "한글 'quoted' \"text\"", "한글 'quoted' \"text\"", "text" },
        { true, 1, "integer" },
        { false, 0, "integer" },
        { Json::parse("[1, \"a\"]"), "[1,\"a\"]", "text" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // Both uses of ?1 refer to one parameter, so a single value is bound and its type is read
        // from the same binding.
        auto row = select("SELECT ?1 AS value, typeof(?1) AS type", Json::array({ c.value }));
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0]["value"], c.stored);
        // Equal numbers compare equal across integer and real, so the kind is checked apart.
        EXPECT_EQ(row[0]["value"].is_number_float(), c.stored.is_number_float());
        EXPECT_EQ(row[0]["type"], c.type);
    }
}

TEST_F(SqlPlugin, ParametersAreDataNeverSql)
{
    // Pasted into the statement's text, the quote and bracket would end the insert and the rest
    // would drop a table. Bound as a value, it must come back character for character.
    std::string hostile = "x'); DROP TABLE projects; --";
    execute("INSERT INTO app_settings (key, value) VALUES (?, ?)", { "hostile", hostile });
    EXPECT_EQ(select("SELECT value FROM app_settings WHERE key = ?", { "hostile" }), Json::array({ Json { { "value", hostile } } }));
    // The count also proves that the table still exists, since the select would otherwise answer
    // with an error.
    EXPECT_EQ(select("SELECT count(*) AS n FROM projects"), Json::parse(R"([{"n": 0}])"));
}

TEST_F(SqlPlugin, ExecuteAnswersRowsAffectedAndLastInsertId)
{
    EXPECT_EQ(execute("INSERT INTO projects (name, uid) VALUES (?, ?)", { "하나", "u1" }), Json::parse(R"({"rowsAffected": 1, "lastInsertId": 1})"));
    // One statement inserts ids 2 and 3: both rows count, and the id reported is that of the last
    // one.
    EXPECT_EQ(execute("INSERT INTO projects (name, uid) VALUES (?, ?), (?, ?)", { "둘", "u2", "셋", "u3" }), Json::parse(R"({"rowsAffected": 2, "lastInsertId": 3})"));
    // Ids 2 and 3 match. SQLite's own change counter keeps this 2 through statements that change
    // no rows, so the two checks after this would see it if the counter were passed on as it is.
    EXPECT_EQ(execute("UPDATE projects SET collapsed = 1 WHERE id > ?", { 1 })["rowsAffected"], 2);
    // A statement that changes no rows reports none, whatever the one before it did.
    EXPECT_EQ(execute("CREATE TABLE scratch (x INTEGER)")["rowsAffected"], 0);
    EXPECT_EQ(execute("PRAGMA foreign_keys = ON")["rowsAffected"], 0);
}

TEST_F(SqlPlugin, DeletingAFolderCascadesBecauseForeignKeysAreOn)
{
    execute("INSERT INTO projects (id, name, uid) VALUES (1, '폴더', 'p1')");
    // The id in this answer links the attachment to the card, so the delete below reaches the
    // attachment through two levels of foreign keys.
    auto item = execute("INSERT INTO project_items (project_id, title, uid) VALUES (?, ?, ?)", { 1, "카드", "i1" });
    execute("INSERT INTO attachments (id, item_id, display_path) VALUES (?, ?, ?)", { "00000000000000ab", item["lastInsertId"], "attachments/2025-01/00000000000000ab.png" });

    // Only the folder row counts as affected; the cascade removes its card as well.
    EXPECT_EQ(execute("DELETE FROM projects WHERE id = ?", { 1 })["rowsAffected"], 1);
    EXPECT_EQ(select("SELECT count(*) AS n FROM project_items"), Json::parse(R"([{"n": 0}])"));
    // The attachment row outlives its card with an empty link, unlike the card, which is deleted
    // along with its folder.
    EXPECT_EQ(select("SELECT item_id FROM attachments"), Json::parse(R"([{"item_id": null}])"));
}

TEST_F(SqlPlugin, FailingStatementAnswersSqliteTextAndChangesNothing)
{
    // This one row serves twice: its key provokes the constraint errors, and it must be all that
    // is left after each case.
    execute("INSERT INTO app_settings (key, value) VALUES ('theme', 'dark')");
    struct Case {
        char const* query;
        Json values;
        char const* error;
    };
    // The last three cases have a good insert before the part that is refused, so they show that
    // earlier statements are undone too. A COMMIT inside a script would make the statements before
    // it permanent, and the script could no longer be undone as a whole.
    Case const cases[] = {
        { "SELECT * FROM nope", Json::array(), "no such table: nope" },
        { "INSERT INTO app_settings (key) VALUES (?)", { "theme" }, "UNIQUE constraint failed: app_settings.key" },
        { "INSERT INTO app_settings (key) VALUES (?)", Json::array(), "the query has 1 parameters but 0 values were given" },
        { "INSERT INTO app_settings (key) VALUES (?)", { "a", "b" }, "the query has 1 parameters but 2 values were given" },
        { "INSERT INTO app_settings (key, value) VALUES (?, 'new'); INSERT INTO nope VALUES (1)", { "a" }, "no such table: nope" },
        { "INSERT INTO app_settings (key) VALUES (?); INSERT INTO app_settings (key) VALUES (?)", { "b", "theme" }, "UNIQUE constraint failed: app_settings.key" },
        { "INSERT INTO app_settings (key) VALUES ('c'); COMMIT", Json::array(), "a transaction statement must be sent on its own, not inside a script of several statements" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(failed_execute(c.query, c.values), c.error);
        EXPECT_EQ(select("SELECT key, value FROM app_settings"), Json::parse(R"([{"key": "theme", "value": "dark"}])"));
    }
}

TEST_F(SqlPlugin, ScriptBindsValuesStatementByStatement)
{
    // Values are handed out from left to right: the insert takes "a" and "x", the update takes "y"
    // and "a". The stored value becomes "x" followed by "y", and one row from each statement gives
    // the 2 below.
    auto done = execute("INSERT INTO app_settings (key, value) VALUES (?, ?); UPDATE app_settings SET value = value || ? WHERE key = ?;",
        { "a", "x", "y", "a" });
    EXPECT_EQ(done["rowsAffected"], 2);
    EXPECT_EQ(select("SELECT key, value FROM app_settings"), Json::parse(R"([{"key": "a", "value": "xy"}])"));
}

TEST_F(SqlPlugin, ReusedStatementsAnswerForTheirOwnTextAndValues)
{
    execute("INSERT INTO app_settings (key, value) VALUES ('a', 'x'), ('b', 'y')");
    struct Case {
        char const* query;
        Json values;
        Json rows;
    };
    // The first two cases send the same text with different values, so a value or row left from
    // the first use would show in the second. The last case repeats two texts within one script
    // and expects the rows of its four statements in one list.
    Case const cases[] = {
        { "SELECT value FROM app_settings WHERE key = ?", { "a" }, Json::parse(R"([{"value": "x"}])") },
        { "SELECT value FROM app_settings WHERE key = ?", { "b" }, Json::parse(R"([{"value": "y"}])") },
        // A kept text that is only the beginning of another statement is not that statement.
        { "SELECT 1 AS v", Json::array(), Json::parse(R"([{"v": 1}])") },
        { "SELECT 12 AS v", Json::array(), Json::parse(R"([{"v": 12}])") },
        { "SELECT 1 AS v; SELECT 2 AS v; SELECT 1 AS v; SELECT 2 AS v", Json::array(), Json::parse(R"([{"v": 1}, {"v": 2}, {"v": 1}, {"v": 2}])") },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(select(c.query, c.values), c.rows);
    }

    // A kept statement follows a change of the schema.
    execute("CREATE TABLE scratch (x INTEGER)");
    execute("INSERT INTO scratch (x) VALUES (?)", { 1 });
    // The table is replaced by one with a second column. The insert after this has the same text
    // as the one before it, and must fill `y` from the new table's default.
    execute("DROP TABLE scratch; CREATE TABLE scratch (x INTEGER, y TEXT DEFAULT 'new')");
    execute("INSERT INTO scratch (x) VALUES (?)", { 2 });
    EXPECT_EQ(select("SELECT x, y FROM scratch"), Json::parse(R"([{"x": 2, "y": "new"}])"));

    // A transaction statement run on its own is still refused inside a script afterwards.
    execute("BEGIN");
    // Each of these is accepted on its own, so COMMIT has been run once before the script below
    // contains it.
    execute("COMMIT");
    EXPECT_EQ(failed_execute("INSERT INTO app_settings (key) VALUES ('c'); COMMIT"),
        "a transaction statement must be sent on its own, not inside a script of several statements");
}

TEST_F(SqlPlugin, ABatchOfRepeatedStatementsLandsWholeOrNotAtAll)
{
    std::string script;
    Json values = Json::array();
    // Each round adds one statement and two values: 500 statements that share 1000 values in one
    // flat array.
    for (int i = 0; i < 500; ++i) {
        script += "INSERT INTO app_settings (key, value) VALUES (?, ?);\n";
        values.push_back("k" + std::to_string(i));
        values.push_back(i);
    }
    EXPECT_EQ(execute(script, values)["rowsAffected"], 500);
    EXPECT_EQ(select("SELECT count(*) AS n FROM app_settings"), Json::parse(R"([{"n": 500}])"));

    // The same batch again fails at its second row: nothing of it lands, and a good batch after it does.
    values[0] = "fresh";
    // The first row now has a new key and goes in; the second still has "k1", which is already
    // stored. The insert of "fresh" must therefore be undone.
    EXPECT_EQ(failed_execute(script, values), "UNIQUE constraint failed: app_settings.key");
    EXPECT_EQ(select("SELECT count(*) AS n FROM app_settings WHERE key = 'fresh'"), Json::parse(R"([{"n": 0}])"));
    execute("DELETE FROM app_settings");
    // With the table empty the same script and values succeed, so the failure left no half-open
    // transaction or stale binding behind.
    EXPECT_EQ(execute(script, values)["rowsAffected"], 500);
}

TEST_F(SqlPlugin, RunsRepeatTheScriptsStatementsInTheirOrderWholeOrNotAtAll)
{
    // Runs name these statements by position from zero: 0 is the insert and 1 is the update, and
    // each takes two values per run.
    auto const* script = "INSERT INTO app_settings (key, value) VALUES (?, ?); UPDATE app_settings SET value = value || ? WHERE key = ?;";
    auto payload = [&](Json runs, Json values) {
        return Json { { "db", DB }, { "query", script }, { "runs", std::move(runs) }, { "values", std::move(values) } };
    };
    // The update of "a" runs between the two inserts, so it meets "a" only.
    auto done = ok("plugin:sql|execute", payload({ 0, 1, 0, 1 }, { "a", "x", "!", "a", "b", "y", "?", "b" }));
    // The eight values are taken in pairs: insert a/x, append "!" to a, insert b/y, append "?" to
    // b. Each run touches one row, which gives 4.
    EXPECT_EQ(done["rowsAffected"], 4);
    EXPECT_EQ(select("SELECT key, value FROM app_settings ORDER BY key"), Json::parse(R"([{"key": "a", "value": "x!"}, {"key": "b", "value": "y?"}])"));

    struct Case {
        Json runs;
        Json values;
        char const* error;
    };
    // With two statements the valid indexes are 0 and 1, so 2 is one too far. Runs 0 and 1 need
    // four values and get three, while the single run 0 needs two and gets three. A negative
    // index, or a text in place of the array, is refused as an argument.
    Case const cases[] = {
        // The second insert meets "a" again: the first, good one is undone with it.
        { { 0, 0 }, { "c", "z", "a", "z" }, "UNIQUE constraint failed: app_settings.key" },
        { { 0, 2 }, { "c", "z" }, "a run names statement 2 but the query has 2" },
        { { 0, 1 }, { "c", "z", "!" }, "the query has more parameters than the 3 values given" },
        { { 0 }, { "c", "z", "!" }, "the query has 2 parameters but 3 values were given" },
        { { 0, -1 }, { "c", "z" }, "invalid args `runs` for command `plugin:sql|execute`: expected an array of statement indexes" },
        { "0", { "c", "z" }, "invalid args `runs` for command `plugin:sql|execute`: expected an array of statement indexes" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(failure("plugin:sql|execute", payload(c.runs, c.values)), c.error);
        // The two rows from the successful call above are the baseline, so a partly applied case
        // would raise the count.
        EXPECT_EQ(select("SELECT count(*) AS n FROM app_settings"), Json::parse(R"([{"n": 2}])"));
    }

    // Transaction statements stay refused, and runs read rows as select does.
    EXPECT_EQ(failure("plugin:sql|execute", { { "db", DB }, { "query", "COMMIT" }, { "runs", { 0 } } }),
        "a transaction statement must be sent on its own, not inside a script of several statements");
    // The statement is run once for each entry, and the rows are joined in the order of the runs:
    // "b" first, then "a".
    EXPECT_EQ(ok("plugin:sql|select", { { "db", DB }, { "query", "SELECT value FROM app_settings WHERE key = ?" }, { "runs", { 0, 0 } }, { "values", { "b", "a" } } }),
        Json::parse(R"([{"value": "y?"}, {"value": "x!"}])"));
}

// The packed form of a batch as the page writes it: header, the texts, then tagged values.
class Packer {
public:
    // The header is turned into text here, while texts and values gather separately until `bytes`
    // joins them, because the length of the texts goes in front of them.
    explicit Packer(Json const& header)
        : m_header(header.dump())
    {
    }

    Packer& tag(uint8_t tag) { return value(tag); }
    Packer& null() { return tag(0); }
    // A number takes nine bytes: one for the tag and eight for the value, copied as they lie in
    // memory.
    Packer& integer(int64_t number) { return tag(1).value(number); }
    Packer& real(double number) { return tag(2).value(number); }
    // A text value of the next `count` UTF-16 units of the texts.
    Packer& units(uint32_t count) { return tag(3).value(count); }
    // The length is counted in UTF-16 units while the texts are stored as UTF-8. A Korean syllable
    // counts as one unit but takes three bytes.
    Packer& text(std::string const& text) { return units(static_cast<uint32_t>(utf16_length(text))).texts(text); }
    // Bytes of the texts, whether or not a value takes them.
    Packer& texts(std::string const& bytes)
    {
        m_texts += bytes;
        return *this;
    }
    // The bytes without their last `cut` bytes.
    Bytes bytes(size_t cut = 0) const
    {
        // The layout is a four-byte header length, the header, a four-byte length of the texts,
        // the texts, then the values. `append` returns the string, so the contents are added right
        // behind their length.
        std::string all;
        append(all, static_cast<uint32_t>(m_header.size())) += m_header;
        append(all, static_cast<uint32_t>(m_texts.size())) += m_texts;
        all += m_values;
        // `cut` may not exceed the total size, since the unsigned subtraction would wrap around.
        return { all.substr(0, all.size() - cut) };
    }

private:
    template<typename T>
    static std::string& append(std::string& bytes, T value)
    {
        return bytes.append(reinterpret_cast<char const*>(&value), sizeof value);
    }
    template<typename T>
    Packer& value(T value)
    {
        append(m_values, value);
        return *this;
    }
    std::string m_header;
    std::string m_texts;
    std::string m_values;
};

TEST_F(SqlPlugin, PackedBatchRunsLikeItsJsonFormWholeOrNotAtAll)
{
    // The `value` column has no declared type, so SQLite stores what is bound without converting
    // it, and typeof shows the type that was sent.
    execute("CREATE TABLE packed (key TEXT PRIMARY KEY, value)");
    Json const header = { { "db", DB }, { "query", "INSERT INTO packed (key, value) VALUES (?, ?);" }, { "runs", { 0, 0, 0, 0 } } };
    // The calls come in key and value pairs, one pair for each of the four runs in the header.
    auto packed = Packer(header)
        .text("text").text("한글 'quoted' \"text\"\n")
        .text("integer").integer(-9007199254740993) // beyond what a double holds exactly
        .text("real").real(3.5)
        .text("null").null();
    auto done = call_with("plugin:sql|execute", packed.bytes());
    ASSERT_EQ(done.kind, CommandAnswer::Kind::Json) << done.body;
    EXPECT_EQ(Json::parse(done.body)["rowsAffected"], 4);
    EXPECT_EQ(select("SELECT key, value, typeof(value) AS type FROM packed ORDER BY key"), Json::parse(R"([
        {"key": "integer", "value": -9007199254740993, "type": "integer"},
        {"key": "null", "value": null, "type": "null"},
        {"key": "real", "value": 3.5, "type": "real"},
        {"key": "text", "value": "한글 'quoted' \"text\"\n", "type": "text"}])"));

    struct Case {
        char const* name;
        Bytes bytes;
        char const* error;
    };
    // A few sizes explain the cases. Cutting 3 bytes from an integer leaves 5 of its 8. Cutting 2
    // from a batch without texts or values leaves half of the four-byte length. In "text past the
    // texts" the "b" has used up the one unit there is. The four-byte character counts as two
    // UTF-16 units, so taking one would split it. Four runs need eight values, and the last case
    // gives two.
    Case const cases[] = {
        // The second insert meets "real" again: the first, good one is undone with it.
        { "constraint", Packer(header).text("b").null().text("real").null().text("c").null().text("d").null().bytes(),
            "UNIQUE constraint failed: packed.key" },
        // The texts' length and two bytes of the header cut off.
        { "short header", Packer(header).bytes(6), "malformed packed statement batch: the header is cut short" },
        { "header with values", Packer({ { "db", DB }, { "values", Json::array() } }).bytes(),
            "malformed packed statement batch: the header is not an object without values" },
        { "header without runs", Packer({ { "db", DB }, { "query", header["query"] } }).text("b").null().bytes(),
            "invalid args `runs` for command `plugin:sql|execute`: expected an array of statement indexes" },
        { "unknown tag", Packer(header).text("b").tag(7).bytes(), "malformed packed statement batch: unknown value tag 7" },
        { "cut number", Packer(header).integer(1).bytes(3), "malformed packed statement batch: a value is cut short" },
        { "cut texts", Packer(Json { { "db", DB } }).bytes(2), "malformed packed statement batch: the texts are cut short" },
        { "not UTF-8", Packer(header).text("b").text("\xff\xfe").bytes(), "malformed packed statement batch: the texts are not UTF-8" },
        { "text past the texts", Packer(header).text("b").units(1).bytes(),
            "malformed packed statement batch: a text value runs past the texts or splits a character" },
        // One unit of a four-byte character.
        { "split character", Packer(header).text("b").texts("\xf0\x9f\x99\x82").units(1).bytes(),
            "malformed packed statement batch: a text value runs past the texts or splits a character" },
        { "texts left over", Packer(header).text("b").null().texts("z").bytes(),
            "malformed packed statement batch: texts are left over after the last value" },
        { "too few values", Packer(header).text("b").null().bytes(), "the query has more parameters than the 2 values given" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = call_with("plugin:sql|execute", c.bytes);
        EXPECT_EQ(answer.kind, CommandAnswer::Kind::Error);
        EXPECT_EQ(answer.body, c.error);
        // The four rows of the good batch stay the whole content, so a refusal that came after
        // some inserts had run would be noticed here.
        EXPECT_EQ(select("SELECT count(*) AS n FROM packed"), Json::parse(R"([{"n": 4}])"));
    }
}

TEST_F(SqlPlugin, ANamedBatchRunsOnlyRightBehindTheLandingOfTheBatchItFollows)
{
    execute("CREATE TABLE ordered (key TEXT PRIMARY KEY)");
    // Builds a batch of one insert that carries its own name and the name of the batch it must
    // follow; a null `after` asks for no predecessor. `packed` sends the same fields in binary
    // form, so both forms are held to one sequence.
    auto batch = [](Json name, Json after, char const* key) {
        return Json { { "db", DB }, { "query", "INSERT INTO ordered (key) VALUES (?);" }, { "runs", { 0 } }, { "values", { key } },
            { "batch", std::move(name) }, { "after", std::move(after) } };
    };
    auto packed = [](Json name, Json after, char const* key) {
        return Packer({ { "db", DB }, { "query", "INSERT INTO ordered (key) VALUES (?);" }, { "runs", { 0 } }, { "batch", std::move(name) },
            { "after", std::move(after) } }).text(key).bytes();
    };
    // The inner select sorts the keys before they are joined, which gives the comparison at the
    // end a fixed order.
    auto keys = [&] { return select("SELECT group_concat(key, ',') AS keys FROM (SELECT key FROM ordered ORDER BY key)")[0]["keys"]; };

    ok("plugin:sql|execute", batch("a", nullptr, "1"));
    // The batch before this one was "a", so it may run, and from here on the name to follow is
    // "b".
    ok("plugin:sql|execute", batch("b", "a", "2"));
    // Arrived out of order, or behind a batch other than its own: refused, and nothing of it lands.
    EXPECT_EQ(failure("plugin:sql|execute", batch("c", "a", "3")), "statement batch a has not landed");
    EXPECT_EQ(call_with("plugin:sql|execute", packed("c", "x", "3")).body, "statement batch x has not landed");
    // The two refusals above did not disturb the sequence: "b" is still the last batch that
    // landed. That differs from a batch that starts and then fails, as the next one does.
    ASSERT_EQ(call_with("plugin:sql|execute", packed("c", "b", "3")).kind, CommandAnswer::Kind::Json);
    // A batch that fails is no one's predecessor, nor is the one before it any more.
    EXPECT_EQ(failure("plugin:sql|execute", batch("d", "c", "1")), "UNIQUE constraint failed: ordered.key");
    EXPECT_EQ(failure("plugin:sql|execute", batch("e", "d", "5")), "statement batch d has not landed");
    EXPECT_EQ(failure("plugin:sql|execute", batch("e", "c", "5")), "statement batch c has not landed");
    // Statements without names run as ever; a name that is not a text is refused.
    execute("INSERT INTO ordered (key) VALUES ('4')");
    EXPECT_EQ(failure("plugin:sql|execute", batch(7, nullptr, "6")), "invalid args `batch` for command `plugin:sql|execute`: expected a string");
    // Keys 1 to 3 come from the named batches and 4 from the plain insert; 5 and 6 belong to
    // refused batches and must be missing.
    EXPECT_EQ(keys(), "1,2,3,4");
}

TEST_F(SqlPlugin, TransactionHoldsAcrossSeparateCalls)
{
    execute("BEGIN");
    execute("INSERT INTO app_settings (key) VALUES ('a')");
    // The script fails inside the open transaction and takes back its own insert of "b", yet the
    // transaction and the earlier "a" survive. Undoing the whole transaction here would lose "a"
    // as well.
    EXPECT_EQ(failed_execute("INSERT INTO app_settings (key) VALUES ('b'); INSERT INTO nope VALUES (1)"), "no such table: nope");
    EXPECT_EQ(select("SELECT key FROM app_settings"), Json::parse(R"([{"key": "a"}])"));
    // The rollback removes a row that was inserted by an earlier call, so the separate calls must
    // share one connection.
    execute("ROLLBACK");
    EXPECT_EQ(select("SELECT count(*) AS n FROM app_settings"), Json::parse(R"([{"n": 0}])"));

    execute("BEGIN");
    execute("INSERT INTO app_settings (key) VALUES ('kept')");
    execute("COMMIT");
    EXPECT_EQ(select("SELECT key FROM app_settings"), Json::parse(R"([{"key": "kept"}])"));
}

TEST_F(SqlPlugin, DatabaseNamesStayInsideTheConfigurationFolder)
{
    // The names tried are a path to the parent folder, a path into a subfolder, an empty name and
    // another kind of database.
    for (char const* url : { "sqlite:../outside.db", "sqlite:sub/inner.db", "sqlite:", "postgres://localhost/db" }) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(failure("plugin:sql|load", { { "db", url } }).empty());
    }
    // This is where the first name would have led, one level above the folder that holds the
    // databases.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "config" / "outside.db"));
    // A statement does not open a database by itself: the name is refused here and accepted by
    // load just below.
    EXPECT_EQ(failure("plugin:sql|execute", { { "db", "sqlite:other.db" }, { "query", "SELECT 1" } }), "database sqlite:other.db is not loaded");

    EXPECT_EQ(ok("plugin:sql|load", { { "db", "sqlite:other.db" } }), "sqlite:other.db");
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "config" / APP_IDENTIFIER / "other.db"));
}

TEST_F(SqlPlugin, CloseEndsTheConnectionUntilTheNextLoad)
{
    execute("INSERT INTO app_settings (key) VALUES ('a')");
    // The answer tells whether a connection was open: true for this first close, false for the
    // repeated one.
    EXPECT_EQ(ok("plugin:sql|close", { { "db", DB } }), true);
    EXPECT_EQ(failed_execute("SELECT 1"), "database sqlite:lumora-note.db is not loaded");
    EXPECT_EQ(ok("plugin:sql|close", { { "db", DB } }), false);

    ok("plugin:sql|load", { { "db", DB } });
    // The row comes back from the file, so closing ends the connection and keeps the data.
    EXPECT_EQ(select("SELECT key FROM app_settings"), Json::parse(R"([{"key": "a"}])"));
}

TEST_F(SqlPlugin, MissingArgumentsAreNamed)
{
    EXPECT_EQ(failure("plugin:sql|execute", { { "db", DB } }), "invalid args `query` for command `plugin:sql|execute`: expected a string");
    EXPECT_EQ(failure("plugin:sql|select", { { "db", DB }, { "query", "SELECT 1" }, { "values", "x" } }),
        "invalid args `values` for command `plugin:sql|select`: expected an array");
    // The payload as a whole is of the wrong kind here, and the error still names the argument
    // that was looked for in it.
    EXPECT_EQ(failure("plugin:sql|load", Json::array()), "invalid args `db` for command `plugin:sql|load`: expected a JSON object");
}

}
