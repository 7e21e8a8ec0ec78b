/*
 * These tests drive the application's own commands and the SQL plugin through one router and check
 * which executor thread answers each call and in what order. A test blocks one executor with work
 * that waits, confirms that the block has begun, sends calls without waiting for them, and reads a
 * locked log of the answers and their threads. The blocked executor is released once the answers
 * that must not depend on it are in. Waits on the log and on the held thread end after a fixed
 * time, so a deadlock shows as a failed test.
 */
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/assets/asset_lookup.h"
#include "host/plugins/sql/sql_plugin.h"
#include "host/router.h"
#include "lib/migrations.h"
#include "support/command_client.h"

namespace orvane::testing {

namespace {

constexpr char const* DB = "sqlite:lumora-note.db";

// Holds one executor's thread until released, and tells which thread that is.
class HeldExecutor {
public:
    explicit HeldExecutor(std::function<void(std::function<void()>)> const& post)
    {
        // The future is shared because std::function needs a callable that can be copied, and a
        // plain std::future cannot be. The members are already built when this body runs, so the
        // work may start at once on the other thread.
        post([this, released = m_release.get_future().share()] {
            m_thread.set_value(std::this_thread::get_id());
            released.wait();
        });
    }
    // A failed assertion leaves the test early; releasing here keeps the executor from staying
    // blocked when the fixture is torn down.
    ~HeldExecutor() { release(); }

    // Call this once per object: a promise gives out its future a single time, and a second
    // get_future throws. On a timeout the empty id returned equals that of no running thread.
    std::thread::id thread()
    {
        auto id = m_thread.get_future();
        if (id.wait_for(WAIT) != std::future_status::ready) {
            ADD_FAILURE() << "the held executor never started the holding work";
            return {};
        }
        return id.get();
    }
    void release()
    {
        // Setting a promise twice throws, so the flag lets the destructor follow an explicit
        // release.
        if (!m_released) {
            m_released = true;
            m_release.set_value();
        }
    }

    static constexpr std::chrono::seconds WAIT { 30 };

private:
    std::promise<void> m_release;
    std::promise<std::thread::id> m_thread;
    bool m_released { false };
};

// Answers in the order they came, with the thread each came on.
class AnswerLog {
public:
    // The responder holds a bare pointer to this log, so the log must outlive the last answer.
    // `call` is the number the test gave the request; the position in the log is the order of
    // arrival.
    Responder responder(size_t call)
    {
        return Responder([this, call](CommandAnswer answer) {
            // Answers can come from two executors at the same moment, so the thread id, the call
            // number and the answer are stored under one lock.
            std::lock_guard lock(m_mutex);
            m_entries.push_back({ call, std::this_thread::get_id(), std::move(answer) });
            m_changed.notify_all();
        });
    }

    struct Entry {
        size_t call;
        std::thread::id thread;
        CommandAnswer answer;
    };

    // The answers once `count` have come, or a failure naming what was awaited.
    std::vector<Entry> await(size_t count, std::string const& what)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, HeldExecutor::WAIT, [&] { return m_entries.size() >= count; }))
            ADD_FAILURE() << "waited " << HeldExecutor::WAIT.count() << " s for " << what << "; " << m_entries.size() << " of " << count << " came";
        // After a timeout this holds fewer than `count` entries, so callers check the size before
        // they index. It is a copy, and answers that come later do not change it.
        return m_entries;
    }

    size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// The application as the page reaches it: its own commands and the SQL plugin behind one router.
class DatabaseExecutor : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto config = Json::parse(R"({"sql": {"preload": ["sqlite:lumora-note.db"]}})");
        auto registered = register_sql_plugin(router.plugins(), client.app(), { { APP_DATABASE_URL, app_migrations() } }, config);
        // This has to stop the setup on failure, because the next line dereferences the result.
        ASSERT_TRUE(registered) << registered.error().message;
        client.app().set_app_database({ *registered, APP_DATABASE_URL });
        // Names that belong to no plugin reach the application's commands through this handler, so
        // both kinds of call enter by the same route as in `send`.
        router.set_own_commands([this](CommandRequest request, Responder responder) { return client.dispatch(std::move(request), std::move(responder)); });
    }

    void send(std::string name, Json payload, Responder responder)
    {
        router.invoke({ std::move(name), std::move(payload), {} }, std::move(responder));
    }

    CommandAnswer call(std::string name, Json payload)
    {
        // The responder shares ownership of the promise, so an answer that comes after this
        // function has given up waiting still has somewhere to go.
        auto promise = std::make_shared<std::promise<CommandAnswer>>();
        auto answer = promise->get_future();
        send(std::move(name), std::move(payload), Responder([promise](CommandAnswer a) { promise->set_value(std::move(a)); }));
        return CommandClient::await(answer);
    }

    static Json statement(std::string query, Json values = Json::array())
    {
        return { { "db", DB }, { "query", std::move(query) }, { "values", std::move(values) } };
    }

    CommandClient client;
    AssetLookup assets { embedded_assets(), std::nullopt };
    // The initializer uses the application and the assets, so both members must stay declared
    // above this one.
    Router router { client.app(), assets, CommandAuthority::for_main_window(), RequestGuard {} };
};

}

// The page sends its statements without waiting for each answer: each must see exactly the ones
// sent before it, whatever the synchronous commands are doing meanwhile.
TEST_F(DatabaseExecutor, StatementsRunOneAtATimeInArrivalOrderWhileTheSerialExecutorIsBusy)
{
    // The table is made and its answer awaited before the serial executor is blocked, so the
    // inserts below have it to write to.
    ASSERT_EQ(call("plugin:sql|execute", statement("CREATE TABLE arrivals (n INTEGER NOT NULL)")).kind, CommandAnswer::Kind::Json);
    HeldExecutor serial([this](std::function<void()> work) { client.app().runtime().run_serial(std::move(work)); });
    auto serial_thread = serial.thread();

    AnswerLog log;
    constexpr size_t CALLS = 60;
    for (size_t call = 0; call < CALLS; ++call) {
        // Calls 2, 5, 8 and so on are selects, each behind two inserts; 60 calls make 40 inserts
        // and 20 selects.
        if (call % 3 == 2)
            send("plugin:sql|select", statement("SELECT count(*) AS n, coalesce(max(n), -1) AS last FROM arrivals"), log.responder(call));
        else
            send("plugin:sql|execute", statement("INSERT INTO arrivals (n) VALUES (?)", Json::array({ call })), log.responder(call));
    }
    // All answered while the serial executor is still held.
    auto answers = log.await(CALLS, "the statements' answers while the serial executor is held");
    serial.release();

    ASSERT_EQ(answers.size(), CALLS);
    for (size_t at = 0; at < answers.size(); ++at) {
        auto const& [call, thread, answer] = answers[at];
        SCOPED_TRACE("call " + std::to_string(call));
        EXPECT_EQ(call, at);
        EXPECT_EQ(thread, answers.front().thread);
        EXPECT_NE(thread, serial_thread);
        ASSERT_EQ(answer.kind, CommandAnswer::Kind::Json) << answer.body;
        if (call % 3 == 2) {
            // Call 5 is a select: 5 - 5 / 3 = 4 inserts went before it, calls 0, 1, 3 and 4. The
            // call just before a select is an insert of its own number, so the largest n is 4 as
            // well.
            auto inserted_before = int64_t(call - call / 3);
            EXPECT_EQ(Json::parse(answer.body), Json::parse(R"([{"n": )" + std::to_string(inserted_before) + R"(, "last": )" + std::to_string(call - 1) + "}]"));
        }
    }
}

// While a long batch of statements runs, the page's batch read of the next files is answered, and the
// vault's own commands keep their arrival order among themselves: a read sent after a write sees it.
TEST_F(DatabaseExecutor, VaultCommandsDoNotWaitForRunningStatementsAndKeepTheirOwnOrder)
{
    HeldExecutor database([this](std::function<void()> work) { client.app().runtime().run_database(std::move(work)); });
    // Waiting for the thread proves that the executor is blocked before the select is sent;
    // otherwise an early answer to it would prove nothing.
    database.thread();

    AnswerLog log;
    send("plugin:sql|select", statement("SELECT 1 AS one"), log.responder(0));
    send("vault_write", { { "rel", "notes/a.md" }, { "content", "first" } }, log.responder(1));
    send("vault_read", { { "rel", "notes/a.md" } }, log.responder(2));
    send("vault_write", { { "rel", "notes/a.md" }, { "content", "second" } }, log.responder(3));
    send("vault_read_entries", { { "rels", Json::array({ "notes/a.md" }) } }, log.responder(4));
    send("vault_read", { { "rel", "notes/a.md" } }, log.responder(5));

    auto vault_answers = log.await(5, "the vault commands' answers while the database executor is held");
    // The wait above is satisfied by five or more answers, so the exact count is what shows that
    // the select is still pending.
    EXPECT_EQ(log.count(), 5u) << "the statement was answered while its executor was held";
    database.release();
    auto answers = log.await(6, "the statement's answer once the database executor is free");

    ASSERT_EQ(answers.size(), 6u);
    std::vector<size_t> order;
    for (auto const& entry : answers)
        order.push_back(entry.call);
    EXPECT_EQ(order, (std::vector<size_t> { 1, 2, 3, 4, 5, 0 }));
    // The index is the place of arrival, not the call number: 1 is the first read, 3 the batch
    // read, 4 the last read and 5 the select that was sent first.
    EXPECT_EQ(answers[1].answer.body, R"("first")");
    EXPECT_EQ(answers[3].answer.kind, CommandAnswer::Kind::Bytes);
    EXPECT_NE(answers[3].answer.body.find("second"), std::string::npos) << answers[3].answer.body;
    EXPECT_EQ(answers[4].answer.body, R"("second")");
    EXPECT_EQ(answers[5].answer.body, R"([{"one":1}])");
}

// A vault write that records its index row and the page's statements share one connection from two
// executors: each row lands whole, and a select sent after the write's answer sees the row.
TEST_F(DatabaseExecutor, IndexedWritesAndStatementsShareTheConnectionWithoutLosingARow)
{
    constexpr size_t FILES = 40;
    AnswerLog log;
    for (size_t file = 0; file < FILES; ++file) {
        auto rel = "notes/n" + std::to_string(file) + ".md";
        Json index = { { "uid", "u" + std::to_string(file) }, { "entity_type", "item" } };
        // Writes take the even call numbers and statements the odd ones. Their order of arrival is
        // not checked, since two executors answer independently.
        send("vault_write", { { "rel", rel }, { "content", "text" }, { "index", index } }, log.responder(2 * file));
        send("plugin:sql|execute", statement("INSERT INTO app_settings (key, value) VALUES (?, 'v')", Json::array({ "k" + std::to_string(file) })),
            log.responder(2 * file + 1));
    }
    for (auto const& [call, thread, answer] : log.await(2 * FILES, "the writes' and statements' answers"))
        EXPECT_NE(answer.kind, CommandAnswer::Kind::Error) << "call " << call << ": " << answer.body;

    // This is sent after all 80 answers are in, so both counts must be exactly 40.
    auto counted = call("plugin:sql|select", statement("SELECT (SELECT count(*) FROM vault_index) AS files, (SELECT count(*) FROM app_settings) AS settings"));
    EXPECT_EQ(Json::parse(counted.body), Json::parse(R"([{"files": )" + std::to_string(FILES) + R"(, "settings": )" + std::to_string(FILES) + "}]"));
}

// At exit every statement taken is still carried out and answered before the runtime returns.
TEST_F(DatabaseExecutor, ShutdownAnswersEveryQueuedStatement)
{
    HeldExecutor database([this](std::function<void()> work) { client.app().runtime().run_database(std::move(work)); });
    database.thread();
    AnswerLog log;
    constexpr size_t CALLS = 20;
    for (size_t call = 0; call < CALLS; ++call)
        send("plugin:sql|execute", statement("INSERT INTO app_settings (key) VALUES (?)", Json::array({ "k" + std::to_string(call) })), log.responder(call));
    // The hold ends before shutdown is called, since the queued statements cannot run while their
    // thread is blocked. The count below does not wait: the answers must be there when shutdown
    // returns.
    database.release();
    client.app().runtime().shutdown();

    EXPECT_EQ(log.count(), CALLS);
}

}
