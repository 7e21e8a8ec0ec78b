/*
 * Runs the loopback listener on real sockets and checks how it ends an OAuth sign-in. A test
 * starts a listener, sends it requests through curl or a raw socket, waits for the callback event
 * that the fixture collects from the application's event hub, and then waits for the port to
 * close. The collected events are guarded by a mutex and a condition variable, since they can come
 * in while the test thread waits. They add up over a whole test, so a test with several sign-ins
 * has to count the earlier ones as well.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "host/app.h"
#include "host/unique_fd.h"
#include "oauth_loopback/http_response.h"
#include "oauth_loopback/loopback_listener.h"
#include "oauth_loopback/oauth_loopback.h"
#include "support/eventually.h"
#include "support/loopback_socket.h"
#include "support/temp_folder.h"

namespace orvane::oauth_loopback {

namespace {

using namespace std::chrono_literals;
using orvane::testing::connect_to;
using orvane::testing::eventually;
using orvane::testing::unread_by_peer;

// Only guards against a hang; no test depends on how fast anything happens.
constexpr auto HANG_GUARD = 30s;

// A status of 0 is no HTTP status, so a request that failed in transit cannot be mistaken for an
// answer.
struct HttpAnswer {
    long status { 0 };
    std::string content_type;
    std::string content_length;
    std::string body;
};

// curl may deliver the body in several pieces, not null-terminated, so they are appended by
// length. Returning fewer bytes than were given would make curl abort the transfer.
size_t append_body(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// curl calls this once for each complete header line, line ending included. The names are matched
// with their case, so a differently written header leaves its field empty.
size_t keep_header(char* data, size_t size, size_t count, void* target)
{
    std::string line(data, size * count);
    auto& answer = *static_cast<HttpAnswer*>(target);
    // Takes what lies between the name and the carriage return. For "Content-Length: 0\r\n" the
    // name is 16 characters long and the \r stands at index 17, which leaves one character, "0".
    auto value = [&](std::string const& name) { return line.substr(name.size(), line.find('\r') - name.size()); };
    if (line.starts_with("Content-Length: "))
        answer.content_length = value("Content-Length: ");
    if (line.starts_with("Content-Type: "))
        answer.content_type = value("Content-Type: ");
    return size * count;
}

HttpAnswer http_request(uint16_t port, std::string const& target, char const* method = "GET")
{
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    std::string url = "http://127.0.0.1:" + std::to_string(port) + target;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // This changes the method word alone, so the POST case below goes out without a body.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
    // The "*" turns proxies off for every host; otherwise a proxy variable in the environment
    // could divert the request away from the listener.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(HANG_GUARD.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, keep_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer);
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(curl);
    return answer;
}

::testing::AssertionResult port_closes(uint16_t port)
{
    // Success means that a connection attempt failed. Polling is needed because the callback event
    // may arrive before the listening socket is gone.
    return eventually("nothing to listen on port " + std::to_string(port), [&] { return !connect_to(port).is_open(); }, HANG_GUARD);
}

// A parameter that the redirect lacks is expected as JSON null, neither left out nor an empty
// string.
Json payload(Json code, Json state, Json error) { return Json { { "code", code }, { "state", state }, { "error", error } }; }

// An application with its folders in a temporary place, recording every callback event.
class LoopbackListenerTest : public ::testing::Test {
protected:
    LoopbackListenerTest()
        : m_app(m_folder.app_paths())
    {
        // Subscribing happens in the constructor's body, when the mutex, the condition variable
        // and the list already exist for the callback to use. Other events of the application are
        // dropped, so the counts concern sign-ins alone.
        m_subscription = m_app.events().subscribe([this](std::string const& event, Json const& payload) {
            if (event != CALLBACK_EVENT)
                return;
            std::lock_guard lock(m_mutex);
            m_events.push_back(payload);
            m_arrived.notify_all();
        });
    }
    // The callback captures this, and the members it uses are destroyed before m_app because they
    // are declared after it. The subscription therefore has to end here, before any member goes.
    ~LoopbackListenerTest() override { m_app.events().unsubscribe(m_subscription); }

    uint16_t start(ListenerOptions options)
    {
        auto port = start_loopback_listener(m_app, std::move(options));
        EXPECT_TRUE(port.has_value());
        // A function that returns a value cannot use ASSERT, so a failed start is recorded above
        // and answered with port 0.
        return port ? *port : 0;
    }

    // The events once `count` of them have come (or the hang guard ran out).
    std::vector<Json> events_once(size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is checked before waiting, so events that came earlier are not missed. The
        // full list is returned, not just the first ones: a surplus event spoils an exact
        // comparison, and after a timeout the list is simply too short.
        m_arrived.wait_for(lock, HANG_GUARD, [&] { return m_events.size() >= count; });
        return m_events;
    }

    // Has to stay ahead of m_app, whose constructor takes its paths from this folder; being
    // destroyed in reverse order, the folder also outlasts the application.
    testing::TempFolder m_folder;
    App m_app;

private:
    EventHub::Token m_subscription {};
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Json> m_events;
};

}

TEST_F(LoopbackListenerTest, RedirectShowsTheSuccessPageAndEndsTheListener)
{
    uint16_t port = start({});
    auto answer = http_request(port, "/?code=a%2Fb+c&scope=x&state=s1");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, SUCCESS_PAGE);
    EXPECT_EQ(answer.content_length, std::to_string(SUCCESS_PAGE.size()));
    EXPECT_EQ(answer.content_type, "text/html; charset=utf-8");
    // The values arrive decoded, "a%2Fb+c" as "a/b c", and the scope parameter is not passed on.
    EXPECT_EQ(events_once(1), std::vector { payload("a/b c", "s1", nullptr) });
    EXPECT_TRUE(port_closes(port));
}

TEST_F(LoopbackListenerTest, ErrorRedirectIsHandedOnWithTheSamePage)
{
    uint16_t port = start({});
    auto answer = http_request(port, "/callback?error=access_denied&state=s2");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, SUCCESS_PAGE);
    EXPECT_EQ(events_once(1), std::vector { payload(nullptr, "s2", "access_denied") });
    EXPECT_TRUE(port_closes(port));
}

TEST_F(LoopbackListenerTest, StrayRequestsAreAnsweredWithoutEndingTheSignIn)
{
    uint16_t port = start({});
    struct Stray {
        char const* target;
        char const* method;
        long status;
    };
    // What makes these stray is that none has a code or an error, even where the state looks
    // right: "Code" differs in case, and "code" without "=" has no value.
    Stray const strays[] = {
        { "/favicon.ico", "GET", 404 },
        { "/?state=right", "GET", 404 },
        { "/?Code=upper&state=right", "GET", 404 },
        { "/?code&state=right", "GET", 404 },
    };
    for (auto const& stray : strays) {
        SCOPED_TRACE(stray.target);
        auto answer = http_request(port, stray.target, stray.method);
        EXPECT_EQ(answer.status, stray.status);
        EXPECT_EQ(answer.content_length, "0");
    }
    // A peer that hangs up without a word is no reason to stop either.
    connect_to(port).reset();

    EXPECT_EQ(http_request(port, "/callback?code=real&state=right").status, 200);
    EXPECT_EQ(events_once(1), std::vector { payload("real", "right", nullptr) });
    EXPECT_TRUE(port_closes(port));
    EXPECT_EQ(events_once(1).size(), 1u);
}

TEST_F(LoopbackListenerTest, ACodeOrAnErrorEndsTheSignInWhateverThePathOrMethod)
{
    struct Redirect {
        char const* target;
        char const* method;
        Json expected;
    };
    Redirect const redirects[] = {
        { "/elsewhere?code=c&state=s", "GET", payload("c", "s", nullptr) },
        { "/?code=c", "POST", payload("c", nullptr, nullptr) },
        { "/callback/deeper?error=server_error&state=other", "GET", payload(nullptr, "other", "server_error") },
    };
    for (size_t i = 0; i < std::size(redirects); ++i) {
        SCOPED_TRACE(redirects[i].target);
        uint16_t port = start({});
        EXPECT_EQ(http_request(port, redirects[i].target, redirects[i].method).status, 200);
        // The fixture keeps the events of earlier rounds, so round i waits for i + 1 of them and
        // finds its own at the back.
        auto events = events_once(i + 1);
        ASSERT_EQ(events.size(), i + 1);
        EXPECT_EQ(events.back(), redirects[i].expected);
        EXPECT_TRUE(port_closes(port));
    }
}

TEST_F(LoopbackListenerTest, RequestLineArrivingInPiecesIsReadWhole)
{
    uint16_t port = start({});
    auto client = connect_to(port);
    ASSERT_TRUE(client.is_open());
    std::string first = "GET /callback?code=abc&sta";
    // The cut falls inside the name "state", so taking the first piece for the whole request would
    // yield the code but lose the state.
    std::string rest = "te=s3 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ::send(client.get(), first.data(), first.size(), 0);
    // The rest goes only once the listener has read the first piece on its own.
    ASSERT_TRUE(eventually("the listener to read the first piece", [&] { return unread_by_peer(client.get()) == 0u; }, HANG_GUARD));
    ::send(client.get(), rest.data(), rest.size(), 0);
    EXPECT_EQ(events_once(1), std::vector { payload("abc", "s3", nullptr) });
    EXPECT_TRUE(port_closes(port));
}

TEST_F(LoopbackListenerTest, StartCommandAnswersThePortOfAWaitingListener)
{
    // With an empty expected state the command accepts a redirect that has none, as the request
    // below does.
    auto port = oauth_loopback_start(m_app, "");
    ASSERT_TRUE(port.has_value());
    ASSERT_TRUE(port->is_number_unsigned());
    auto number = port->get<uint16_t>();
    EXPECT_EQ(http_request(number, "/?code=x").status, 200);
    EXPECT_EQ(events_once(1), std::vector { payload("x", nullptr, nullptr) });
    EXPECT_TRUE(port_closes(number));
}

TEST_F(LoopbackListenerTest, ForgedRedirectWithAnotherStateLeavesTheSignInWaiting)
{
    auto port = oauth_loopback_start(m_app, "expected");
    ASSERT_TRUE(port.has_value());
    auto number = port->get<uint16_t>();
    // A missing state, a different one and one that differs only in case are all turned away, for
    // an error just as for a code. The real redirect then has to succeed on the same port, which
    // shows that the listener went on waiting.
    for (char const* forged : { "/?code=forged", "/?code=forged&state=other", "/?error=access_denied&state=Expected" }) {
        SCOPED_TRACE(forged);
        auto answer = http_request(number, forged);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.content_length, "0");
    }
    EXPECT_EQ(http_request(number, "/?code=real&state=expected").status, 200);
    EXPECT_EQ(events_once(1), std::vector { payload("real", "expected", nullptr) });
    EXPECT_TRUE(port_closes(number));
}

TEST_F(LoopbackListenerTest, TimeLimitAnnouncesTimeoutAndFreesThePort)
{
    uint16_t port = start({ 100ms });
    // No request is made here, so code and state are null and "timeout" takes the place of the
    // provider's error.
    EXPECT_EQ(events_once(1), std::vector { payload(nullptr, nullptr, "timeout") });
    EXPECT_TRUE(port_closes(port));
}

TEST_F(LoopbackListenerTest, AbandonedSignInTimesOutQuietlyOnceANewerOneStarted)
{
    // The newer start must come before the older one's limit, even on a busy machine.
    uint16_t abandoned = start({ 500ms });
    uint16_t newer = start({});
    EXPECT_NE(abandoned, newer);
    // Waiting for the older port first makes sure that its limit has passed before the events are
    // compared, so the comparison below also covers the older listener's silence.
    ASSERT_TRUE(port_closes(abandoned));

    EXPECT_EQ(http_request(newer, "/?code=fresh&state=new").status, 200);
    EXPECT_EQ(events_once(1), std::vector { payload("fresh", "new", nullptr) });
    EXPECT_TRUE(port_closes(newer));
}

}
