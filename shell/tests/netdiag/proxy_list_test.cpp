/*
 * Two tables drive these checks of plain text functions: one picks a single proxy URL out of a
 * system proxy list, the other replaces user names and passwords with asterisks. A row holds an
 * input and its expected result, and the input is traced so that a failure names its row.
 */
#include <gtest/gtest.h>

#include "netdiag/proxy_list.h"

namespace orvane::netdiag {

TEST(ProxyList, NormalizesTheEntryHttpsTrafficWouldUse)
{
    struct Case {
        char const* list;
        std::optional<std::string> url;
    };
    Case const cases[] = {
        { "p1:8080", "http://p1:8080" },
        { "http=p1:80;https=p2:443", "http://p2:443" },
        { "HTTP=p1:80", "http://p1:80" },
        { "p3:1;https=p2:2", "http://p2:2" },
        { "p1:1;p2:2", "http://p1:1" },
        { "p1:1 p2:2", "http://p1:1" },
        { "p1:1\u3000p2:2", "http://p1:1" },
        { "ftp=p1:21", std::nullopt },
        { "socks=p1:1080", std::nullopt },
        { "socks5://p1:1080", "socks5://p1:1080" },
        { "https=;http=p1:80", std::nullopt },
        { "http=p1:80;http=p2:80", "http://p1:80" },
        { "", std::nullopt },
        { " \t ", std::nullopt },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.list);
        EXPECT_EQ(normalize_proxy_url(test.list), test.url);
    }
}

TEST(ProxyList, MasksCredentialsOfEveryUrl)
{
    struct Case {
        char const* text;
        char const* masked;
    };
    // An @ after the host's slash belongs to the path and stays. Without "://" the mask reaches
    // back over the "http=" key too, so "http=u:p@p1:80" becomes "***@p1:80".
    Case const cases[] = {
        { "http://user:secret@p1:8080", "http://***@p1:8080" },
        { "user:secret@p1:8080", "***@p1:8080" },
        { "http://p1:8080/path@x", "http://p1:8080/path@x" },
        { "http=u:p@p1:80;https=http://a:b@p2:443", "***@p1:80;https=http://***@p2:443" },
        { "서버(시스템 프록시 http://u:p@p1:1)", "서버(시스템 프록시 http://***@p1:1)" },
        { "localhost,127.0.0.1", "localhost,127.0.0.1" },
        { "", "" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(mask_proxy_credentials(test.text), test.masked);
    }
}

}
