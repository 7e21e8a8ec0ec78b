/*
 * Checks how desktop proxy settings become display rows and one effective proxy URL.
 * describe_system_proxy takes the target URL, the settings as already read and a resolver for
 * PAC/WPAD, which the tests replace with their own so that the automatic answer is known
 * beforehand. The cases cover the automatic answer with its fall back to the fixed proxy, settings
 * that leave the resolver unasked, and settings that could not be read.
 */
#include <gtest/gtest.h>

#include "netdiag/system_proxy.h"

namespace orvane::netdiag {

namespace {

DesktopProxyConfig config(bool wpad, std::optional<std::string> pac, std::optional<std::string> proxy,
    std::optional<std::string> bypass = std::nullopt)
{
    return { wpad, std::move(pac), std::move(proxy), std::move(bypass) };
}

// A resolver that must not be asked.
Result<std::optional<std::string>> unreachable_resolver(std::string const&, DesktopProxyConfig const&)
{
    // ADD_FAILURE records the failure without leaving the function, so a value still has to be
    // returned.
    ADD_FAILURE() << "the automatic configuration was asked";
    return std::optional<std::string>();
}

}

TEST(SystemProxy, ChoosesTheAutomaticAnswerThenTheFixedProxy)
{
    using Answer = Result<std::optional<std::string>>;
    struct Case {
        char const* name;
        DesktopProxyConfig config;
        Answer answer;
        std::string last_row;
        std::optional<std::string> effective;
    };
    Case const cases[] = {
        { "pac proxy", config(false, "http://wpad/p.pac", "p1:80"), std::optional<std::string>("http://pac1:3128;direct://"),
            "http://pac1:3128;direct://", "http://pac1:3128" },
        { "wpad direct", config(true, std::nullopt, "p1:80"), std::optional<std::string>(), "직접 연결", "http://p1:80" },
        { "resolver error", config(true, std::nullopt, "https=p2:443"), make_error("libproxy 프록시 조회 실패"),
            "libproxy 프록시 조회 실패", "http://p2:443" },
        { "answer without a usable entry", config(true, std::nullopt, "p1:80"), std::optional<std::string>("ftp=x:1"),
            "ftp=x:1", "http://p1:80" },
        { "pac error without fixed proxy", config(false, "http://wpad/p.pac", std::nullopt), make_error("libproxy 초기화 실패"),
            "libproxy 초기화 실패", std::nullopt },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        // Stays empty if the resolver is not called, so the comparison below proves both that it
        // was asked and that it got the URL unchanged.
        std::string asked;
        auto description = describe_system_proxy("https://server.test", { {}, test.config },
            [&](std::string const& url, DesktopProxyConfig const&) {
                asked = url;
                return test.answer;
            });
        EXPECT_EQ(asked, "https://server.test");
        // This one has to stop the test, because back() on an empty vector is undefined.
        ASSERT_FALSE(description.rows.empty());
        EXPECT_EQ(description.rows.back(), (KeyValue { "PAC/WPAD 해석", test.last_row }));
        EXPECT_EQ(description.effective_proxy, test.effective);
    }
}

TEST(SystemProxy, WithoutAutomaticConfigurationAsksNobody)
{
    auto description = describe_system_proxy("https://server.test",
        { { { "gnome.mode", "manual" } }, config(false, std::nullopt, "http=p1:80", "localhost") }, unreachable_resolver);
    std::vector<KeyValue> expected = {
        { "gnome.mode", "manual" },
        { "자동 감지(WPAD)", "끔" },
        { "PAC 주소", "(없음)" },
        { "고정 프록시", "http=p1:80" },
        { "프록시 예외", "localhost" },
        { "PAC/WPAD 해석", "자동 설정 없음" },
    };
    EXPECT_EQ(description.rows, expected);
    EXPECT_EQ(description.effective_proxy, "http://p1:80");

    description = describe_system_proxy("https://server.test", { {}, config(false, std::nullopt, std::nullopt) }, unreachable_resolver);
    EXPECT_EQ(description.rows.size(), 4u) << "no bypass row without a bypass list";
    EXPECT_FALSE(description.effective_proxy);
}

TEST(SystemProxy, UnreadableSettingsGiveNoProxy)
{
    // A nullopt config means the read itself failed, unlike a config whose fields are empty: the
    // source rows are kept and a single failure row takes the place of the usual ones.
    auto description = describe_system_proxy("https://server.test", { { { "레지스트리", "열기 실패: x" } }, std::nullopt }, unreachable_resolver);
    std::vector<KeyValue> expected = { { "레지스트리", "열기 실패: x" }, { "IE 프록시 설정", "조회 실패" } };
    EXPECT_EQ(description.rows, expected);
    EXPECT_FALSE(description.effective_proxy);
}

}
