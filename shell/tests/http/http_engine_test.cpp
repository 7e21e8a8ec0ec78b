/*
 * Drives the HTTP engine against small servers in the same process and checks what goes over the
 * wire and what comes back to the page. A call runs in steps: create gives a request id, send
 * gives the head with a body id, and repeated reads pull the body until an end mark. The fixture
 * turns the engine's callbacks into futures, so a test can either wait for an answer or leave a
 * call pending while it cancels. Gates hold a server's handler at a chosen point, which fixes the
 * order of events without sleeps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

#include <sys/stat.h>

#include "host/plugins/http/http_engine.h"
#include "support/eventually.h"
#include "support/fake_server.h"
#include "support/scoped_environment.h"

using namespace orvane;
using namespace orvane::http;
using orvane::testing::eventually;
using orvane::testing::FakeConnection;
using orvane::testing::FakeRequest;
using orvane::testing::FakeServer;
using orvane::testing::Gate;
using orvane::testing::http_response;

namespace {

constexpr char const* PAGE_ORIGIN = "http://127.0.0.1:1420";
constexpr char const* USER_AGENT = "libcurl/test";

// Frames data for chunked transfer: the size in hex, then the bytes. `data: 1\n\n` has 9 bytes and
// becomes `9\r\ndata: 1\n\n\r\n`. The closing zero chunk is left to the caller, so a stream stays
// open until one is written.
std::string chunk(std::string const& data)
{
    char size[16];
    std::snprintf(size, sizeof size, "%zx", data.size());
    return std::string(size) + "\r\n" + data + "\r\n";
}

// Builds headers in the form the config takes, a list of two-element arrays, which unlike an
// object keeps order and repeated names.
Json pairs(std::initializer_list<std::pair<char const*, char const*>> headers)
{
    Json list = Json::array();
    for (auto const& [name, value] : headers)
        list.push_back(Json::array({ name, value }));
    return list;
}

// Gives no length, so the client cannot know where the body ends before the zero chunk arrives.
std::string const STREAM_HEAD = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";

// Owns one engine and a folder for its cookie file. The folder lasts for the whole test while the
// engine can be replaced, which is how a restart is played through.
class HttpEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep tests that run side by side out of each other's
        // folders; leftovers under the same name are removed first.
        m_folder = std::filesystem::temp_directory_path() / ("orvane-http-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        start_engine();
    }
    void TearDown() override
    {
        // The engine goes first because its cookie file lies in the folder removed next.
        m_engine.reset();
        std::filesystem::remove_all(m_folder);
    }

    void start_engine()
    {
        // Without this reset the new engine would be built while the old one still lived, and both
        // would hold the same cookie file for a moment.
        m_engine.reset();
        m_engine = std::make_unique<HttpEngine>(EngineSettings { { PAGE_ORIGIN, USER_AGENT }, m_folder / ".cookies" });
    }

    // Starts a call; the engine takes calls in the order they are made.
    static std::future<CommandAnswer> start(std::function<void(Responder)> const& call)
    {
        // Shared with the callback, so the promise outlives this function and also a test that
        // gave up waiting. The callback may run once only: a second set_value throws.
        auto promise = std::make_shared<std::promise<CommandAnswer>>();
        auto future = promise->get_future();
        call(Responder([promise](CommandAnswer answer) { promise->set_value(std::move(answer)); }));
        return future;
    }

    // A call that never answers fails the test instead of hanging it.
    static CommandAnswer settled(std::future<CommandAnswer> future)
    {
        // Leaving without the answer does not block, because a future taken from a promise, unlike
        // one from std::async, does not wait in its destructor.
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return CommandAnswer::error("no answer");
        return future.get();
    }

    static CommandAnswer answer_of(std::function<void(Responder)> const& call) { return settled(start(call)); }

    // Only registers the request and returns its id; nothing reaches the server before send is
    // called with that id. Entries in extra replace the defaults key by key.
    ResourceId fetch(std::string const& method, std::string const& url, Json extra = Json::object())
    {
        Json config = { { "method", method }, { "url", url }, { "headers", Json::array() }, { "data", nullptr } };
        config.update(extra);
        auto request = parse_fetch_request(config);
        EXPECT_TRUE(request);
        auto answer = answer_of([&](Responder r) { m_engine->create(std::move(*request), UrlScope::from({}), r); });
        EXPECT_EQ(answer.kind, CommandAnswer::Kind::Json) << answer.body;
        return Json::parse(answer.body).get<ResourceId>();
    }

    CommandAnswer send(ResourceId request)
    {
        return answer_of([&](Responder r) { m_engine->send(request, r); });
    }

    Json head_of(ResourceId request)
    {
        auto answer = send(request);
        EXPECT_EQ(answer.kind, CommandAnswer::Kind::Json) << answer.body;
        // An error answer holds plain text and not JSON, so it is not parsed; the empty object
        // lets body_of see that there is no body id.
        return answer.kind == CommandAnswer::Kind::Json ? Json::parse(answer.body) : Json::object();
    }

    CommandAnswer read(ResourceId body)
    {
        return answer_of([&](Responder r) { m_engine->read_body(body, r); });
    }

    // The whole body, checking that every answer is a chunk with flag 0 until the end mark.
    std::string read_all(ResourceId body)
    {
        std::string whole;
        while (true) {
            auto answer = read(body);
            EXPECT_EQ(answer.kind, CommandAnswer::Kind::Bytes) << answer.body;
            // An error or an empty answer also ends the loop, so a broken stream fails the
            // expectation once and does not spin.
            if (answer.kind != CommandAnswer::Kind::Bytes || answer.body.empty())
                return whole;
            // The end mark is one byte long. A body chunk holding just the byte 1 comes as two
            // bytes, 1 and the flag 0, so the two cannot be confused.
            if (answer.body == "\x01")
                return whole;
            EXPECT_EQ(answer.body.back(), '\0');
            whole.append(answer.body, 0, answer.body.size() - 1);
        }
    }

    // Runs the whole path of create, send and reads, and gives an empty string when the head
    // carries no body id.
    std::string body_of(std::string const& method, std::string const& url, Json extra = Json::object())
    {
        auto head = head_of(fetch(method, url, std::move(extra)));
        return head.contains("rid") ? read_all(head["rid"].get<ResourceId>()) : std::string();
    }

    std::filesystem::path m_folder;
    std::unique_ptr<HttpEngine> m_engine;
};

}

TEST_F(HttpEngineTest, AddsTheShellsHeadersUnlessTheCallerGaveThem)
{
    FakeServer server([](FakeRequest const&, FakeConnection& connection) { connection.write(http_response(200, "OK", "ok")); });
    struct Case {
        char const* name;
        char const* method;
        Json config;
        std::function<void(FakeRequest const&)> check;
    } const cases[] = {
        { "defaults", "GET", Json::object(), [](FakeRequest const& seen) {
             EXPECT_EQ(seen.header("origin"), PAGE_ORIGIN);
             EXPECT_EQ(seen.header("user-agent"), USER_AGENT);
             EXPECT_FALSE(seen.has("content-length"));
             EXPECT_FALSE(seen.has("expect"));
         } },
        { "empty origin", "GET", { { "headers", pairs({ { "origin", "" } }) } }, [](FakeRequest const& seen) {
             // An empty value is the caller's way to send no Origin at all, not an empty header.
             EXPECT_FALSE(seen.has("origin"));
         } },
        { "caller's origin and agent", "GET", { { "headers", pairs({ { "origin", "https://notion.test" }, { "user-agent", "Mine/1" } }) } }, [](FakeRequest const& seen) {
             // The count matters as much as the value: the caller's header has to replace the
             // default and not be sent beside it.
             EXPECT_EQ(seen.count("origin"), 1u);
             EXPECT_EQ(seen.header("origin"), "https://notion.test");
             EXPECT_EQ(seen.count("user-agent"), 1u);
             EXPECT_EQ(seen.header("user-agent"), "Mine/1");
         } },
        { "empty put", "PUT", Json::object(), [](FakeRequest const& seen) {
             EXPECT_EQ(seen.method, "PUT");
             // A PUT or POST without data states a length of 0, while the GET above sends no
             // length header.
             EXPECT_EQ(seen.header("content-length"), "0");
             EXPECT_FALSE(seen.has("content-type"));
         } },
        { "empty post", "POST", Json::object(), [](FakeRequest const& seen) {
             EXPECT_EQ(seen.header("content-length"), "0");
             EXPECT_FALSE(seen.has("content-type"));
         } },
        { "delete without data", "DELETE", Json::object(), [](FakeRequest const& seen) {
             EXPECT_EQ(seen.method, "DELETE");
             EXPECT_TRUE(seen.body.empty());
         } },
        { "post with data", "POST", { { "headers", pairs({ { "content-type", "application/json" } }) }, { "data", { 123, 125 } } }, [](FakeRequest const& seen) {
             EXPECT_EQ(seen.body, "{}");
             EXPECT_EQ(seen.header("content-type"), "application/json");
             EXPECT_FALSE(seen.has("expect"));
         } },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto const& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case has its own path and adds exactly one request, so the last one recorded
        // belongs to the case at hand.
        EXPECT_EQ(body_of(c.method, server.url("/case/" + std::to_string(i)), c.config), "ok");
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), i + 1);
        c.check(requests.back());
    }
}

TEST_F(HttpEngineTest, StatusesOutsideSuccessAreAnswersWithTheirHeadAndBody)
{
    FakeServer server([](FakeRequest const&, FakeConnection& connection) {
        connection.write(http_response(404, "Nope", "missing", "X-Trace: a\r\nX-Trace: b\r\nX-Name: caf\xe9\r\n"));
    });
    auto head = head_of(fetch("GET", server.url("/gone")));
    EXPECT_EQ(head["status"], 404);
    // The text follows from the status code: the server's own phrase `Nope` does not come through.
    EXPECT_EQ(head["statusText"], "Not Found");
    EXPECT_EQ(head["url"], server.url("/gone"));
    // Names arrive in lower case, and a repeated header stays two separate pairs and is not joined
    // into one value.
    EXPECT_NE(std::find(head["headers"].begin(), head["headers"].end(), Json { "x-trace", "a" }), head["headers"].end());
    EXPECT_NE(std::find(head["headers"].begin(), head["headers"].end(), Json { "x-trace", "b" }), head["headers"].end());
    // Header bytes arrive one character each, as in a browser.
    EXPECT_NE(std::find(head["headers"].begin(), head["headers"].end(), Json { "x-name", "caf\u00e9" }), head["headers"].end());
    EXPECT_EQ(read_all(head["rid"].get<ResourceId>()), "missing");
}

TEST_F(HttpEngineTest, DeliversEachEventOfAnEndlessStreamAsItArrives)
{
    // Declared before the server, whose handler refers to them, so they are destroyed after it.
    // Each gate holds back an event until the one before has been read; a client that collected
    // the whole body first would get no answer.
    Gate second, third;
    FakeServer server([&](FakeRequest const&, FakeConnection& connection) {
        connection.write(STREAM_HEAD + chunk("data: 1\n\n"));
        second.wait();
        connection.write(chunk("data: 2\n\n"));
        third.wait();
        connection.write(chunk("data: 3\n\n") + "0\r\n\r\n");
    });
    auto head = head_of(fetch("GET", server.url("/events")));
    auto body = head["rid"].get<ResourceId>();
    // Nine bytes of event and the flag byte make 10; the length is given because the string ends
    // in a zero byte.
    EXPECT_EQ(read(body).body, std::string("data: 1\n\n\0", 10));
    second.open();
    EXPECT_EQ(read(body).body, std::string("data: 2\n\n\0", 10));
    third.open();
    EXPECT_EQ(read_all(body), "data: 3\n\n");
    // Reading the end mark released the id, so a further read is refused as it would be for an
    // unknown id.
    EXPECT_EQ(read(body).body, "resource id " + std::to_string(body) + " is invalid");
}

TEST_F(HttpEngineTest, CancellingTheBodyEndsAWaitingRead)
{
    Gate done;
    FakeServer server([&](FakeRequest const&, FakeConnection& connection) {
        // The handler sends one event and then keeps the connection open, so only the cancel can
        // end the second read.
        connection.write(STREAM_HEAD + chunk("data: 1\n\n"));
        done.wait();
    });
    auto body = head_of(fetch("GET", server.url("/events")))["rid"].get<ResourceId>();
    EXPECT_EQ(read(body).body, std::string("data: 1\n\n\0", 10));

    // Left pending on purpose. The engine takes calls in order, so this read is already waiting
    // when the cancel arrives.
    auto waiting = start([&](Responder r) { m_engine->read_body(body, r); });
    auto cancelled = answer_of([&](Responder r) { m_engine->cancel_body(body, r); });
    EXPECT_EQ(cancelled.kind, CommandAnswer::Kind::Json);
    auto ended = settled(std::move(waiting));
    EXPECT_EQ(ended.kind, CommandAnswer::Kind::Error);
    EXPECT_EQ(ended.body, "Request cancelled");
    // Cancelling the body gives up its id as well as ending the read.
    EXPECT_EQ(read(body).body, "resource id " + std::to_string(body) + " is invalid");
    done.open();
}

TEST_F(HttpEngineTest, CancellingBeforeTheHeadFailsTheSend)
{
    Gate done;
    FakeServer server([&](FakeRequest const&, FakeConnection&) { done.wait(); });

    auto stalled = fetch("GET", server.url("/slow"));
    auto sending = start([&](Responder r) { m_engine->send(stalled, r); });
    answer_of([&](Responder r) { m_engine->cancel(stalled, r); });
    auto failed = settled(std::move(sending));
    EXPECT_EQ(failed.kind, CommandAnswer::Kind::Error);
    EXPECT_EQ(failed.body, "Request cancelled");

    // A request cancelled before it was sent is remembered: the later send answers `Request
    // cancelled` and not that the id is invalid.
    auto unsent = fetch("GET", server.url("/never"));
    answer_of([&](Responder r) { m_engine->cancel(unsent, r); });
    EXPECT_EQ(send(unsent).body, "Request cancelled");
    done.open();
    // Shows that the cancelled request was stopped before it went out and not merely reported as
    // cancelled.
    for (auto const& seen : server.requests())
        EXPECT_NE(seen.target, "/never");
}

// Sets up three states at once: a body read that waits for more data, a send that waits for its
// head, and a request that was created but not sent. One cancel_all has to settle the first two
// and make the later send of the third fail.
TEST_F(HttpEngineTest, CancellingAllEndsEveryWaitOnTheNetwork)
{
    Gate done;
    FakeServer server([&](FakeRequest const& request, FakeConnection& connection) {
        if (request.target == "/events")
            connection.write(STREAM_HEAD + chunk("data: 1\n\n"));
        done.wait();
    });
    auto body = head_of(fetch("GET", server.url("/events")))["rid"].get<ResourceId>();
    EXPECT_EQ(read(body).body, std::string("data: 1\n\n\0", 10));
    auto reading = start([&](Responder r) { m_engine->read_body(body, r); });
    auto stalled = fetch("GET", server.url("/silent"));
    auto sending = start([&](Responder r) { m_engine->send(stalled, r); });
    auto unsent = fetch("GET", server.url("/never"));
    // The silent request has reached the server, so its send is really waiting on the network.
    ASSERT_TRUE(eventually("the silent request to reach the server", [&] { return server.requests().size() == 2; }));

    m_engine->cancel_all();
    for (auto* waiting : { &reading, &sending }) {
        auto ended = settled(std::move(*waiting));
        EXPECT_EQ(ended.kind, CommandAnswer::Kind::Error);
        EXPECT_EQ(ended.body, "Request cancelled");
    }
    // cancel_all reaches requests without network activity too, so this one cannot start
    // afterwards.
    EXPECT_EQ(send(unsent).body, "Request cancelled");
    // Lets the handlers return; until here they held their connections open, so the waits above
    // could not have ended from the server's side.
    done.open();
}

TEST_F(HttpEngineTest, FollowsRedirectsOnlyWithinTheScope)
{
    FakeServer server([](FakeRequest const& seen, FakeConnection& connection) {
        if (seen.target == "/start")
            connection.write(http_response(303, "See Other", "", "Location: /landing\r\n"));
        else if (seen.target == "/escape")
            connection.write(http_response(302, "Found", "", "Location: http://out-of-scope.invalid/x\r\n"));
        else
            connection.write(http_response(200, "OK", seen.method));
    });
    // A 303 turns the POST into a GET. The landing page echoes the method it saw, so the body
    // proves it, and the head's url is the final address, not the one asked for.
    auto head = head_of(fetch("POST", server.url("/start"), { { "data", { 97 } } }));
    EXPECT_EQ(head["status"], 200);
    EXPECT_EQ(head["url"], server.url("/landing"));
    EXPECT_EQ(read_all(head["rid"].get<ResourceId>()), "GET");

    // The redirect target is checked like a first address. The refusal comes as the answer to send
    // and names the target, not the page that pointed there.
    auto refused = send(fetch("GET", server.url("/escape")));
    EXPECT_EQ(refused.kind, CommandAnswer::Kind::Error);
    EXPECT_EQ(refused.body, "url not allowed on the configured scope: http://out-of-scope.invalid/x");

    // With no redirections allowed the 302 itself is the answer, so its target is not followed and
    // the scope does not come into play.
    auto itself = head_of(fetch("GET", server.url("/escape"), { { "maxRedirections", 0 } }));
    EXPECT_EQ(itself["status"], 302);
}

TEST_F(HttpEngineTest, CookiesComeBackLaterAndAfterARestart)
{
    // Outside /login the server returns the Cookie header it received as the body, so the body
    // shows what the client sent.
    FakeServer server([](FakeRequest const& seen, FakeConnection& connection) {
        if (seen.target == "/login")
            connection.write(http_response(200, "OK", "", "Set-Cookie: session=abc123; Path=/; Max-Age=3600\r\n"));
        else
            connection.write(http_response(200, "OK", seen.header("cookie")));
    });
    body_of("POST", server.url("/login"));
    EXPECT_EQ(body_of("GET", server.url("/me")), "session=abc123");

    // The second engine shares nothing with the first but the cookie file, so the cookie must have
    // been written there and read back.
    start_engine();
    EXPECT_EQ(body_of("GET", server.url("/me")), "session=abc123");
    struct stat info {};
    ASSERT_EQ(::stat((m_folder / ".cookies").c_str(), &info), 0);
    // The file holds login sessions, so only its owner may read or write it. The mask leaves out
    // the file type bits of st_mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HttpEngineTest, ReadsTheBodyOnlyAsFarAsThePagePulls)
{
    // 48 MiB, or 50331648 bytes, sent below as 48 blocks of 1 MiB.
    constexpr size_t TOTAL = 48u << 20;
    // Set while the server's handler runs and read by the test, hence atomic; both are declared
    // before the server so that they outlive its handler.
    std::atomic<bool> client_full { false };
    std::atomic<bool> all_written { false };
    FakeServer server([&](FakeRequest const&, FakeConnection& connection) {
        connection.on_full([&] { client_full = true; });
        connection.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(TOTAL) + "\r\nConnection: close\r\n\r\n");
        std::string block(1 << 20, 'x');
        for (size_t sent = 0; sent < TOTAL; sent += block.size()) {
            if (!connection.write(block))
                return;
        }
        all_written = true;
    });
    auto body = head_of(fetch("GET", server.url("/large")))["rid"].get<ResourceId>();
    // Unread, the body cannot all leave the server: socket buffers are far smaller than it, so the
    // server finds the connection full with most of the body still to send.
    ASSERT_TRUE(eventually("the server to find the unread connection full", [&] { return client_full.load(); }));
    // The head has been answered but no body read yet, so the server must still be stuck part of
    // the way through.
    EXPECT_FALSE(all_written);
    auto first = read(body);
    ASSERT_EQ(first.kind, CommandAnswer::Kind::Bytes);
    // One buffer, plus at most one piece curl delivered as the limit was reached, and the flag byte.
    EXPECT_LE(first.body.size(), HttpEngine::BUFFER_LIMIT + CURL_MAX_WRITE_SIZE + 1);
    // The first answer's flag byte is taken off and read_all strips its own, so the sum counts
    // body bytes only: pausing and resuming must neither lose nor repeat any.
    EXPECT_EQ(first.body.size() - 1 + read_all(body).size(), TOTAL);
    EXPECT_TRUE(all_written);
}

TEST_F(HttpEngineTest, ABodyCutShortIsAnError)
{
    FakeServer server([](FakeRequest const&, FakeConnection& connection) {
        // Promises 100 bytes and sends the 10 of `only ten b` before the handler returns.
        connection.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b");
    });
    auto body = head_of(fetch("GET", server.url("/short")))["rid"].get<ResourceId>();
    std::string received;
    CommandAnswer answer;
    // Written out in place of read_all, which expects data or the end mark. The bytes that did
    // arrive are delivered first, and then an error takes the place of the end mark, so a cut body
    // cannot pass for a complete one.
    while ((answer = read(body)).kind == CommandAnswer::Kind::Bytes && answer.body != "\x01")
        received.append(answer.body, 0, answer.body.size() - 1);
    EXPECT_EQ(received, "only ten b");
    EXPECT_EQ(answer.kind, CommandAnswer::Kind::Error);
    EXPECT_NE(answer.body.find("error reading the response body of " + server.url("/short")), std::string::npos) << answer.body;
}

TEST_F(HttpEngineTest, ConnectTimeoutCoversTheTlsHandshake)
{
    // Accepts the connection and never answers the handshake.
    FakeServer silent([](FakeRequest const&, FakeConnection&) {});
    // The TCP connection succeeds, so a limit on that step alone would not fire; the 200 ms must
    // also run during the handshake.
    auto failed = send(fetch("GET", "https://127.0.0.1:" + std::to_string(silent.port()) + "/", { { "connectTimeout", 200 } }));
    EXPECT_EQ(failed.kind, CommandAnswer::Kind::Error);
    EXPECT_NE(failed.body.find("time"), std::string::npos) << failed.body;
}

// libcurl by itself reads only the lowercase http_proxy, so the uppercase spelling checks that the
// engine looks for it as well.
TEST_F(HttpEngineTest, TakesTheProxyFromTheEnvironmentInEitherSpelling)
{
    FakeServer proxy([](FakeRequest const&, FakeConnection& connection) { connection.write(http_response(200, "OK", "from the proxy")); });
    for (auto const* name : { "http_proxy", "HTTP_PROXY" }) {
        SCOPED_TRACE(name);
        orvane::testing::ScopedEnvironment environment;
        // Clears what the machine running the tests may have set, so that the single variable set
        // next decides; the environment object is renewed for each spelling.
        orvane::testing::remove_proxy_variables(environment);
        environment.set(name, proxy.url(""));
        // The body can only come from the fake proxy, since the address asked for is not the one
        // it listens on.
        EXPECT_EQ(body_of("GET", "http://localhost:9/notes"), "from the proxy");
    }
    ASSERT_EQ(proxy.requests().size(), 2u);
    // A proxy is sent the full URL in the request line, whereas a server asked directly would see
    // only `/notes`.
    EXPECT_EQ(proxy.requests()[1].target, "http://localhost:9/notes");
}
