/*
 * Checks the two parsing steps behind a loopback sign-in redirect: request_query cuts the query
 * out of the raw request text, and query_param finds one parameter in such a query and decodes it.
 * A missing parameter gives nullopt, while a present but empty one gives an empty string.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "oauth_loopback/callback_request.h"

using orvane::oauth_loopback::request_query;
using orvane::oauth_loopback::query_param;

TEST(QueryParam, DecodesAndPicksTheFirstExactMatch)
{
    struct Case {
        char const* query;
        char const* name;
        std::optional<std::string> expected;
    };
    // Malformed escapes such as "%zz" or a cut-off "%4" stay as text, whereas a decoded byte that
    // is not UTF-8 becomes U+FFFD. A name without "=" counts as missing.
    Case const cases[] = {
        { "code=a%2Fb+c&state=s", "code", "a/b c" },
        { "code=x=y=z", "code", "x=y=z" },
        { "code&state=s", "code", std::nullopt },
        { "Code=upper", "code", std::nullopt },
        { "code=first&code=second", "code", "first" },
        { "&&code=after-empty-pieces", "code", "after-empty-pieces" },
        { "code=", "code", "" },
        { "code=100%zz", "code", "100%zz" },
        { "code=ends%4", "code", "ends%4" },
        { "code=%41%62", "code", "Ab" },
        { "code=%2B", "code", "+" },
        { "code=%ED%95%9C", "code", "한" },
        { "code=%FF", "code", "\xEF\xBF\xBD" },
        { "state=only", "code", std::nullopt },
        { "", "code", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(query_param(c.query, c.name), c.expected);
    }
}

TEST(RequestQuery, TakesTheQueryOfTheRequestLinesTarget)
{
    EXPECT_EQ(request_query("GET /callback?code=1&state=2 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), "code=1&state=2");
    EXPECT_EQ(request_query("GET /favicon.ico HTTP/1.1\r\n"), "");
    // The query begins at the first "?", so a second one is part of the value.
    EXPECT_EQ(request_query("GET /?a=1?b=2 HTTP/1.1\r\n"), "a=1?b=2");
    // The target is taken from the first line only, never from a header.
    EXPECT_EQ(request_query("GET\r\nX: /?code=1 y\r\n"), "");
}
