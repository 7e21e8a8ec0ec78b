#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <sstream>

#include "netdiag/proxy_bootstrap.h"
#include "support/eventually.h"

namespace orvane::netdiag {

namespace {

constexpr char const* TIMEOUT_LINE = "[netdiag] 시스템 프록시 해석이 3초 안에 끝나지 않아 백그라운드에서 계속\n";

// A lookup that answers only when the test lets it, and tells when the worker is done with it.
class HeldLookup {
public:
    explicit HeldLookup(std::optional<std::string> answer)
        : m_answer(std::move(answer))
    {
    }

    SystemProxyLookup lookup()
    {
        return [this] {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return m_free; });
            return m_answer;
        };
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_free = true;
        m_released.notify_all();
    }

private:
    std::optional<std::string> m_answer;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_free { false };
};


}

TEST(ProxyBootstrap, AnySetProxyVariableSkipsTheLookup)
{
    for (auto const* name : { "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy" }) {
        SCOPED_TRACE(name);
        auto environment = ProxyEnvironment::detached({ { name, "http://set:1" } });
        std::ostringstream log;
        bool looked_up = false;
        auto started = bootstrap_system_proxy(environment, [&] {
            looked_up = true;
            return std::optional<std::string>("http://p1:8080");
        }, std::chrono::seconds(3), log);
        ASSERT_TRUE(started);
        EXPECT_FALSE(looked_up);
        EXPECT_EQ(log.str(), "");
        EXPECT_FALSE(environment.get("NO_PROXY"));
        // The variable that made the lookup unnecessary is one the outbound clients use.
        bool used = environment.choice_for("http").proxy == "http://set:1" || environment.choice_for("https").proxy == "http://set:1";
        EXPECT_TRUE(used);
    }
}

TEST(ProxyBootstrap, BlankOrUndecodableVariablesCountAsUnset)
{
    auto environment = ProxyEnvironment::detached({ { "HTTPS_PROXY", " \t\u3000" }, { "http_proxy", "\xff\xfe" }, { "ALL_PROXY", "" } });
    std::ostringstream log;
    ASSERT_TRUE(bootstrap_system_proxy(environment, [] { return std::optional<std::string>("http://p1:8080"); },
        std::chrono::seconds(3), log));
    EXPECT_EQ(log.str(), "[netdiag] 시스템 프록시를 적용: http://p1:8080\n");
    EXPECT_EQ(environment.get("HTTPS_PROXY"), "http://p1:8080");
    EXPECT_EQ(environment.get("HTTP_PROXY"), "http://p1:8080");
    EXPECT_EQ(environment.get("NO_PROXY"), "localhost,127.0.0.1");
    EXPECT_EQ(environment.get("ALL_PROXY"), "") << "ALL_PROXY is never written";
}

TEST(ProxyBootstrap, KeepsAPresentNoProxyEvenWhenEmpty)
{
    auto environment = ProxyEnvironment::detached({ { "NO_PROXY", "" } });
    std::ostringstream log;
    ASSERT_TRUE(bootstrap_system_proxy(environment, [] { return std::optional<std::string>("http://p1:8080"); },
        std::chrono::seconds(3), log));
    EXPECT_EQ(environment.get("NO_PROXY"), "");
}

TEST(ProxyBootstrap, NoSystemProxyPrintsAndWritesNothing)
{
    auto environment = ProxyEnvironment::detached({});
    std::ostringstream log;
    ASSERT_TRUE(bootstrap_system_proxy(environment, [] { return std::optional<std::string>(); }, std::chrono::seconds(3), log));
    EXPECT_EQ(log.str(), "");
    for (auto const* name : { "HTTPS_PROXY", "HTTP_PROXY", "NO_PROXY" })
        EXPECT_FALSE(environment.get(name)) << name;
}

TEST(ProxyBootstrap, PrintsTheProxyWithoutItsCredentials)
{
    auto environment = ProxyEnvironment::detached({});
    std::ostringstream log;
    ASSERT_TRUE(bootstrap_system_proxy(environment, [] { return std::optional<std::string>("http://user:pw@p1:8080"); },
        std::chrono::seconds(3), log));
    EXPECT_EQ(log.str(), "[netdiag] 시스템 프록시를 적용: http://***@p1:8080\n");
    EXPECT_EQ(environment.get("HTTPS_PROXY"), "http://user:pw@p1:8080");
}

TEST(ProxyBootstrap, ASlowLookupTimesOutAndStillExportsLater)
{
    static auto environment = ProxyEnvironment::detached({});
    static HeldLookup held("http://late:3128");
    std::ostringstream log;
    ASSERT_TRUE(bootstrap_system_proxy(environment, held.lookup(), std::chrono::milliseconds(100), log));
    EXPECT_EQ(log.str(), TIMEOUT_LINE);
    EXPECT_FALSE(environment.get("HTTPS_PROXY"));

    held.release();
    ASSERT_TRUE(orvane::testing::eventually("the late answer's NO_PROXY", [&] { return bool(environment.get("NO_PROXY")); }));
    EXPECT_EQ(environment.get("HTTPS_PROXY"), "http://late:3128");
    EXPECT_EQ(environment.get("NO_PROXY"), "localhost,127.0.0.1");
    EXPECT_EQ(log.str(), TIMEOUT_LINE) << "a late answer prints nothing more";
}

TEST(ProxyBootstrap, AWorkerThatFailsCountsAsTimedOut)
{
    auto environment = ProxyEnvironment::detached({});
    std::ostringstream log;
    ASSERT_TRUE(bootstrap_system_proxy(environment, []() -> std::optional<std::string> { throw std::runtime_error("boom"); },
        std::chrono::seconds(3), log));
    EXPECT_EQ(log.str(), TIMEOUT_LINE);
}

TEST(ProxyEnvironment, ChoosesProxiesByCurlRules)
{
    auto environment = ProxyEnvironment::detached({ { "HTTP_PROXY", "http://upper-http:1" }, { "HTTPS_PROXY", "http://upper-https:2" },
        { "all_proxy", " " }, { "ALL_PROXY", "socks5://all:3" }, { "NO_PROXY", "localhost" } });
    EXPECT_EQ(environment.choice_for("https").proxy, "http://upper-https:2");
    EXPECT_EQ(environment.choice_for("HTTP").proxy, "http://upper-http:1") << "HTTP_PROXY counts for http";
    EXPECT_EQ(environment.choice_for("https").no_proxy, "localhost");

    environment.set("https_proxy", "http://lower:4");
    environment.set("http_proxy", "http://lower-http:5");
    EXPECT_EQ(environment.choice_for("https").proxy, "http://lower:4");
    EXPECT_EQ(environment.choice_for("http").proxy, "http://lower-http:5");
    EXPECT_EQ(ProxyEnvironment::detached({}).choice_for("https").proxy, "");
}

}
