/*
 * Tests for thread starvation: eight slow commands are parked on a server that withholds its
 * replies, then fifty fetches through the same router are timed and the gaps between a speech
 * session's level events are measured. Answers and LevelTimes collect what arrives during the run,
 * each under its own lock, and the test thread waits on them. Order matters: the environment is
 * prepared before the application is built, the speech session is up before the load begins, and a
 * gate opens at the end to let the parked requests go.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugins/http/http_plugin.h"
#include "support/fake_server.h"
#include "lib/dispatcher.h"
#include "stt/fake_realtime_server.h"
#include "stt/stt_commands.h"
#include "support/router_harness.h"
#include "support/scoped_environment.h"
#include "support/test_authority.h"
#include "support/wav_writer.h"

namespace orvane::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Answers of calls made without waiting, collected as they come.
class Answers {
public:
    Responder responder()
    {
        return Responder([this](CommandAnswer answer) {
            std::lock_guard lock(m_mutex);
            m_answers.push_back(std::move(answer));
            m_changed.notify_all();
        });
    }

    // The first answer, or a failure saying what was awaited.
    CommandAnswer await_one(std::string const& what, std::chrono::seconds limit)
    {
        // Returns a copy and leaves the answer in place, so asking again gives the same one. On a
        // timeout the error answer takes its place, which lets the caller's check of the kind end
        // the test.
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, limit, [this] { return !m_answers.empty(); })) {
            ADD_FAILURE() << "no answer to " << what << " within " << limit.count() << " s";
            return CommandAnswer::error("<no answer>");
        }
        return m_answers.front();
    }

    size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_answers.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CommandAnswer> m_answers;
};

// When each "level" event of the speech session arrived.
class LevelTimes {
public:
    explicit LevelTimes(EventHub& events)
        : m_events(events)
        , m_shared(std::make_shared<Shared>())
    {
        // The callback holds the shared block and not this object, so the lock and the list stay
        // alive as long as the callback does. A payload without a "kind" reads as an empty one and
        // is passed over.
        m_token = events.subscribe([shared = m_shared](std::string const& name, Json const& payload) {
            if (name != "stt-rt" || payload.value("kind", "") != "level")
                return;
            std::lock_guard lock(shared->mutex);
            shared->times.push_back(Clock::now());
            shared->changed.notify_all();
        });
    }
    ~LevelTimes() { m_events.unsubscribe(m_token); }

    bool wait_for_count(size_t wanted, std::chrono::seconds limit)
    {
        std::unique_lock lock(m_shared->mutex);
        return m_shared->changed.wait_for(lock, limit, [&] { return m_shared->times.size() >= wanted; });
    }
    size_t count()
    {
        std::lock_guard lock(m_shared->mutex);
        return m_shared->times.size();
    }
    // Compares each arrival with the one before it: arrivals at 0, 100 and 450 ms give 350 ms.
    // Fewer than two arrivals give zero, which would pass any upper bound, so a caller has to make
    // sure of the count first.
    Clock::duration widest_gap()
    {
        std::lock_guard lock(m_shared->mutex);
        Clock::duration widest {};
        for (size_t index = 1; index < m_shared->times.size(); ++index)
            widest = std::max(widest, m_shared->times[index] - m_shared->times[index - 1]);
        return widest;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Clock::time_point> times;
    };
    EventHub& m_events;
    std::shared_ptr<Shared> m_shared;
    EventHub::Token m_token;
};

// Matches part of the target, so ".git/" finds git's requests whatever git appends to the
// repository address.
size_t requests_for(FakeServer const& server, std::string const& path_part)
{
    size_t count = 0;
    for (auto const& request : server.requests())
        count += request.target.find(path_part) != std::string::npos;
    return count;
}

// Tests the condition before the clock, so one that already holds succeeds even with a limit of
// zero. The condition is called again about every 20 ms and must bear repetition.
bool wait_for(std::function<bool()> const& done, std::chrono::seconds limit)
{
    auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}

// Git runs against a remote that never answers and diagnoses against a silent server hold
// their threads for minutes; page requests and the speech session's cadence must not notice.
TEST(BlockingWork, SlowCommandsNeverHoldUpPageRequestsOrTheSpeechSession)
{
    // Declared first and therefore destroyed last, so the settings below hold until the
    // application and the servers are gone. Proxy variables are removed because they could lead
    // the loopback requests away from the fake servers.
    ScopedEnvironment environment;
    remove_proxy_variables(environment);
    environment.set("NO_PROXY", "127.0.0.1");
    TempFolder audio;
    write_wav(audio.path() / "quiet.wav", 48000, 1, pcm_silence(60, 48000));
    environment.set("ORVANE_AUDIO_INPUT", (audio.path() / "quiet.wav").string());
    // The speech service is addressed by its public host name, so the fake one needs a certificate
    // for that name, and the application has to be given the authority that signed it.
    TestAuthority authority({ "api.openai.com" });
    authority.write_ca_pem(audio.path() / "authority.pem");
    environment.set("ORVANE_EXTRA_CA", (audio.path() / "authority.pem").string());
    FakeRealtimeServer speech_service(authority, [](std::string const&) { return FakeRealtimeServer::Reaction {}; });

    // Declared ahead of the silent server because its handler waits on the gate by reference. A
    // parked handler has written nothing, so its client sits with an open connection and no reply.
    Gate release_silent;
    FakeServer silent([&](FakeRequest const&, FakeConnection&) { release_silent.wait(); });
    // The length of 2 matches the body "ok", and "Connection: close" tells the client not to reuse
    // the connection for the next fetch.
    FakeServer quick([](FakeRequest const&, FakeConnection& connection) {
        connection.write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    });
    // The diagnosis also asks the public address service: nothing listens there, so it ends at once.
    environment.set("ORVANE_CONNECT_TO", "api.openai.com:443:127.0.0.1:" + std::to_string(speech_service.port())
        + ",api.ipify.org:443:127.0.0.1:1");

    stt::RtState speech_state; // outlives the runtime's tasks
    RouterHarness harness;
    // The speech session is stopped before the runtime, while speech_state still exists.
    harness.app().runtime().before_stop([&] { stt::stt_rt_stop(speech_state); });
    register_http_plugin(harness.router().plugins(), harness.app(), RouterHarness::ORIGIN);
    // The application's own commands, slow ones and speech alike, go through the dispatcher, while
    // the "plugin:http" ones are served by the plugin registered above. Both enter by the same
    // router, which is what makes the timing below meaningful.
    harness.router().set_own_commands([&](CommandRequest request, Responder responder) {
        return invoke_dispatcher(harness.app(), speech_state, std::move(request), std::move(responder));
    });
    LevelTimes levels(harness.app().events());
    // Let the slow commands end before the runtime waits for them, however the test ends.
    struct ReleaseAtEnd {
        Gate& gate;
        // A failed ASSERT returns from the test at once and would skip an open() on its last line.
        // The destructor runs on that path too, and ahead of the harness's, because this object is
        // declared later.
        ~ReleaseAtEnd() { gate.open(); }
    } release_at_end { release_silent };

    Answers speech_start;
    harness.router().invoke({ "stt_rt_start", Json { { "apiKey", "key" }, { "model", "model" } }, {} }, speech_start.responder());
    auto started = speech_start.await_one("stt_rt_start", std::chrono::seconds(20));
    ASSERT_EQ(started.kind, CommandAnswer::Kind::Json) << started.body;

    Answers slow;
    auto const remote = "http://127.0.0.1:" + std::to_string(silent.port());
    // Four commands of each kind are sent without waiting for an answer. Their addresses carry
    // ".git" or "/diag", by which the silent server's requests are told apart below.
    for (int index = 0; index < 4; ++index) {
        harness.router().invoke({ "git_report_commits",
                                    Json { { "url", remote + "/app" + std::to_string(index) + ".git" }, { "authorEmail", "dev@example.com" },
                                        { "sinceIso", "" }, { "untilIso", "" } },
                                    {} },
            slow.responder());
        harness.router().invoke({ "net_diagnose", Json { { "url", remote + "/diag" + std::to_string(index) } }, {} }, slow.responder());
    }
    // Each of the eight is now waiting on the silent server.
    ASSERT_TRUE(wait_for([&] { return requests_for(silent, ".git/") >= 4 && requests_for(silent, "/diag") >= 4; }, std::chrono::seconds(30)))
        << "git runs reaching the remote: " << requests_for(silent, ".git/") << ", diagnoses: " << requests_for(silent, "/diag");

    Clock::duration slowest {};
    // A fetch takes two commands: the first answers an id, the second uses that id to send the
    // request and answers the response head. The time spans both, so a delay in either one counts.
    for (int index = 0; index < 50; ++index) {
        SCOPED_TRACE("fetch " + std::to_string(index));
        auto begun = Clock::now();
        // Each call gets its own collector, because await_one hands out the first answer it holds
        // and would otherwise return an old one.
        Answers created;
        Json config = { { "method", "GET" }, { "url", quick.url("/item") }, { "headers", Json::array() }, { "data", nullptr } };
        harness.router().invoke({ "plugin:http|fetch", Json { { "clientConfig", config } }, {} }, created.responder());
        auto rid = created.await_one("plugin:http|fetch", std::chrono::seconds(20));
        ASSERT_EQ(rid.kind, CommandAnswer::Kind::Json) << rid.body;
        Answers sent;
        harness.router().invoke({ "plugin:http|fetch_send", Json { { "rid", Json::parse(rid.body) } }, {} }, sent.responder());
        auto head = sent.await_one("plugin:http|fetch_send", std::chrono::seconds(20));
        ASSERT_EQ(head.kind, CommandAnswer::Kind::Json) << head.body;
        EXPECT_EQ(Json::parse(head.body)["status"], 200);
        // Only the worst time is kept, since an average over fifty fetches could hide a single one
        // that was held up.
        slowest = std::max(slowest, Clock::now() - begun);
    }
    // A generous bound, so that a busy machine of two cores still passes; well under a diagnosis.
    EXPECT_LT(slowest, std::chrono::seconds(5)) << "slowest fetch: " << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms";
    // Without this the speed of the fetches would prove little: a slow command that had already
    // ended, even with an error, would no longer be a load.
    EXPECT_EQ(slow.count(), 0u) << "the slow commands were meant to be in flight all along";

    // Levels arrive every 100 ms; a starved sender would leave gaps of seconds.
    ASSERT_TRUE(levels.wait_for_count(20, std::chrono::seconds(20))) << "level events so far: " << levels.count();
    // The gap is taken over the whole session so far, including the time in which the slow
    // commands started and the fetches ran, not just the last twenty events.
    EXPECT_LT(levels.widest_gap(), std::chrono::seconds(1)) << "widest gap between level events: "
        << std::chrono::duration_cast<std::chrono::milliseconds>(levels.widest_gap()).count() << " ms";
}

}
