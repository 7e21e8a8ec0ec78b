/*
 * Checks how a page's fetch config becomes a request and how that request changes on a redirect.
 * Parsing refuses values of the wrong type, range or form, and the redirect step decides from the
 * status and the target's origin which method, body and credentials carry on.
 */
#include <gtest/gtest.h>

#include "host/plugins/http/fetch_request.h"

using namespace orvane;
using namespace orvane::http;

namespace {

Json config(Json extra = Json::object())
{
    // A valid config to start from. update replaces whole top-level keys, so a case that passes
    // headers swaps the entire list.
    Json base = { { "method", "POST" }, { "url", "https://api.example.com/notes" }, { "headers", Json::array() }, { "data", nullptr } };
    base.update(extra);
    return base;
}

}

TEST(FetchRequest, ReadsTheClientConfig)
{
    auto request = parse_fetch_request(config({
        { "headers", Json::array({ Json::array({ "Content-Type", "text/plain" }), Json::array({ "x-empty", "" }) }) },
        { "data", { 104, 105, 0, 255 } },
        { "connectTimeout", 3000 },
        { "maxRedirections", 2 },
        { "danger", { { "acceptInvalidCerts", true } } },
        { "proxy", { { "https", { { "url", "http://proxy.test:3128" }, { "basicAuth", { { "username", "u" }, { "password", "p" } } } } } } },
    }));
    ASSERT_TRUE(request) << request.error().message;
    EXPECT_EQ(request->method, "POST");
    // Body bytes come as an array of numbers; the length 4 is given because the zero byte would
    // end a C string after `hi`.
    EXPECT_EQ(request->body, std::string("hi\0\xff", 4));
    ASSERT_NE(request->header("content-type"), nullptr);
    EXPECT_EQ(*request->header("content-type"), "text/plain");
    EXPECT_EQ(request->connect_timeout_ms, 3000);
    EXPECT_EQ(request->max_redirections, 2);
    ASSERT_TRUE(request->proxy_https);
    EXPECT_EQ(request->proxy_https->username, "u");
    // A proxy given for https alone leaves the setting for all schemes unset.
    EXPECT_FALSE(request->proxy_all);
}

TEST(FetchRequest, RefusesWhatCouldChangeTheRequestLine)
{
    // Line breaks in a method or header value would start new lines in the request, and 256 does
    // not fit a byte; the others have the wrong type, sign or form.
    Json const bad[] = {
        config({ { "method", "GET /admin HTTP/1.1\r\nX:" } }),
        config({ { "headers", Json::array({ Json::array({ "x-note", "a\r\nHost: other.example.com" }) }) } }),
        config({ { "headers", Json::array({ Json::array({ "bad name", "x" }) }) } }),
        config({ { "headers", { { "x-object", "not a list of pairs" } } } }),
        config({ { "data", { 1, 256 } } }),
        config({ { "data", "text" } }),
        config({ { "connectTimeout", -1 } }),
        config({ { "url", 5 } }),
    };
    for (auto const& value : bad) {
        SCOPED_TRACE(value.dump());
        auto request = parse_fetch_request(value);
        ASSERT_FALSE(request);
        EXPECT_EQ(request.error().message.rfind("invalid args `clientConfig` for command `fetch`: ", 0), 0u);
    }
}

TEST(FetchRequest, RedirectsRewriteMethodAndDropCredentialsAcrossOrigins)
{
    FetchRequest post;
    post.method = "POST";
    post.url = "https://api.example.com/a";
    post.body = "{}";
    post.headers = { { "content-type", "application/json" }, { "authorization", "Bearer k" }, { "accept", "*/*" } };

    // 307 and 308 keep the method and body; 301, 302 and 303 turn this POST into a GET without
    // body and content-type. Authorization survives only if scheme, host and port all stay the
    // same, so port 8443 or plain http on the same host drops it.
    struct Case {
        long status;
        char const* location;
        char const* method;
        bool keeps_body;
        bool keeps_authorization;
    } const cases[] = {
        { 307, "https://api.example.com/b", "POST", true, true },
        { 308, "https://other.example.com/b", "POST", true, false },
        { 301, "https://api.example.com/b", "GET", false, true },
        { 302, "https://api.example.com:8443/b", "GET", false, false },
        { 303, "http://api.example.com/b", "GET", false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.location);
        auto next = redirected_request(post, c.status, c.location);
        EXPECT_EQ(next.url, c.location);
        EXPECT_EQ(next.method, c.method);
        EXPECT_EQ(next.body.has_value(), c.keeps_body);
        EXPECT_EQ(next.header("content-type") != nullptr, c.keeps_body);
        EXPECT_EQ(next.header("authorization") != nullptr, c.keeps_authorization);
        EXPECT_NE(next.header("accept"), nullptr);
    }

    // A HEAD stays a HEAD on 303, since a GET would bring a body that was not asked for.
    FetchRequest head = post;
    head.method = "HEAD";
    head.body.reset();
    EXPECT_EQ(redirected_request(head, 303, "https://api.example.com/c").method, "HEAD");
}
