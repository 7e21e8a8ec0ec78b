/*
 * Sends requests through the router without a browser and checks who gets an answer: bridge
 * commands need the right token, host and origin, attached files need a token cookie and a path
 * inside the allowed scope, and the start page needs no token. It also pins the status and JSON
 * text of command answers. The fixture registers the app plugin, whose fixed name and version
 * serve as the known good reply.
 */
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "host/plugins/app_plugin.h"
#include "support/router_harness.h"

using namespace orvane;
using orvane::testing::RouterHarness;

namespace {

class RouterGuard : public ::testing::Test {
protected:
    // Gives the tests a command with a known answer, so a 200 with `1.5.2` proves that a request
    // got past the guard.
    void SetUp() override { register_app_plugin(harness.router().plugins(), "Orvane Note", "1.5.2"); }
    RouterHarness harness;
};

}

TEST_F(RouterGuard, RefusesBridgeRequestsFromStrangers)
{
    // Each case changes a single header of the page's own request, so the 403 can be put down to
    // that header.
    struct Case {
        char const* name;
        char const* header;
        char const* value; // nullptr removes the header
    } const cases[] = {
        { "no token", "x-orvane-token", nullptr },
        { "wrong token", "x-orvane-token", "0123456789abcdef0123456789abcdeX" },
        { "short token", "x-orvane-token", "0123" },
        { "foreign host", "host", "evil.example:4567" },
        { "no host", "host", nullptr },
        { "localhost alias", "host", "localhost:4567" },
        { "foreign origin", "origin", "http://evil.example" },
        { "other port origin", "origin", "http://127.0.0.1:9999" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = RouterHarness::page_request("POST", "/__ipc/plugin%3Aapp%7Cversion", "{}");
        if (c.value)
            request.headers[c.header] = c.value;
        else
            request.headers.erase(c.header);
        EXPECT_EQ(harness.send(request).status, 403);
    }
    // The same command without a spoiled header answers, which rules out that the refusals above
    // came from the command itself.
    auto accepted = harness.command("plugin%3Aapp%7Cversion");
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(accepted.body, "\"1.5.2\"");
}

TEST_F(RouterGuard, ThePageAndTheBridgeScriptNeedNoToken)
{
    for (char const* target : { "/", "/index.html", "/__ipc/bridge.js" }) {
        SCOPED_TRACE(target);
        // A browser's first navigation cannot add the token header, and a plain GET of a page
        // sends no Origin, so both are taken out.
        auto request = RouterHarness::page_request("GET", target);
        request.headers.erase("x-orvane-token");
        request.headers.erase("origin");
        auto response = harness.send(request);
        EXPECT_EQ(response.status, 200);
        EXPECT_FALSE(response.body.empty());
    }
}

TEST_F(RouterGuard, CommandAnswersCarryStatusAndText)
{
    // An unknown command gives 404, a plugin command that is not permitted 403, and a body that
    // does not parse 400. The text is a JSON string, so the expected bodies include the quotes.
    auto unknown = harness.command("Vault_root");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body, "\"Command Vault_root not found\"");

    auto refused = harness.command("plugin%3Ashell%7Cexecute");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, "\"Command plugin:shell|execute not allowed by ACL\"");

    auto broken = harness.send(RouterHarness::page_request("POST", "/__ipc/plugin%3Aapp%7Cversion", "{not json"));
    EXPECT_EQ(broken.status, 400);

    // A failure the page tells apart carries its code beside the text; the others stay a bare text.
    auto coded = to_http_response(CommandAnswer::error(make_coded_error(NOT_FOUND, "파일이 없습니다: a.png")));
    EXPECT_EQ(coded.status, 400);
    EXPECT_EQ(Json::parse(coded.body), (Json { { "message", "파일이 없습니다: a.png" }, { "code", NOT_FOUND } }));
    EXPECT_EQ(to_http_response(CommandAnswer::error(make_error("boom"))).body, "\"boom\"");
}

TEST_F(RouterGuard, LocalFilesNeedTheTokenCookieAndTheScope)
{
    auto attachments = harness.app().paths().data_dir / "vault" / "attachments" / "2026-12";
    std::filesystem::create_directories(attachments);
    std::ofstream(attachments / "a.png") << "png";
    // Only the attachments folder is opened; secret.txt lies outside it and stands for a file that
    // must stay out of reach.
    ASSERT_TRUE(harness.app().asset_scope().allow_directory_recursive(harness.app().paths().data_dir / "vault" / "attachments"));
    std::ofstream(harness.folder() / "secret.txt") << "secret";

    auto asset = [&](std::string const& encoded_path, bool with_cookie) {
        auto request = RouterHarness::page_request("GET", "/__asset/" + encoded_path);
        request.headers.erase("x-orvane-token");
        // Another cookie comes first, so the token has to be found by name and not at the start of
        // the header.
        if (with_cookie)
            request.headers["cookie"] = std::string("theme=dark; orvane_token=") + RouterHarness::TOKEN;
        return harness.send(request);
    };
    // Turns each slash into %2F so that the whole path is one URL segment: `/a/b` becomes
    // `%2Fa%2Fb`.
    auto encode = [](std::string const& path) {
        std::string out;
        for (char c : path)
            out += c == '/' ? std::string("%2F") : std::string(1, c);
        return out;
    };
    auto inside = encode((attachments / "a.png").string());
    EXPECT_EQ(asset(inside, true).status, 200);
    EXPECT_EQ(asset(inside, true).body, "png");
    EXPECT_EQ(asset(inside, false).status, 403);
    // This path begins inside the allowed folder and climbs out through `..`, so comparing its
    // unresolved text with the folder's prefix would let it through.
    EXPECT_EQ(asset(encode((attachments / ".." / ".." / ".." / ".." / ".." / "secret.txt").string()), true).status, 403);
    EXPECT_EQ(asset(encode((harness.folder() / "secret.txt").string()), true).status, 403);
}

// Canvas capture loads attached images in CORS mode; an answer without these headers taints the canvas.
TEST_F(RouterGuard, LocalFilesAllowThePageOriginToReadThemInCorsMode)
{
    auto attachments = harness.app().paths().data_dir / "vault" / "attachments";
    std::filesystem::create_directories(attachments);
    std::ofstream(attachments / "a.png") << "png";
    ASSERT_TRUE(harness.app().asset_scope().allow_directory_recursive(attachments));
    std::string encoded;
    for (char c : (attachments / "a.png").string())
        encoded += c == '/' ? std::string("%2F") : std::string(1, c);

    auto request = RouterHarness::page_request("GET", "/__asset/" + encoded);
    request.headers.erase("x-orvane-token");
    request.headers["cookie"] = std::string("orvane_token=") + RouterHarness::TOKEN;
    auto answer = harness.send(request);
    ASSERT_EQ(answer.status, 200);
    auto header = [&](std::string const& name) -> std::string {
        for (auto const& [key, value] : answer.headers)
            if (key == name)
                return value;
        return "(none)";
    };
    // The exact origin is expected because browsers reject `*` for requests with credentials, and
    // Vary keeps a cache from handing the answer to another origin.
    EXPECT_EQ(header("Access-Control-Allow-Origin"), RouterHarness::ORIGIN);
    EXPECT_EQ(header("Vary"), "Origin");

    // A valid cookie does not make up for a foreign origin: the request that gave 200 above is now
    // refused.
    request.headers["origin"] = "http://evil.example";
    EXPECT_EQ(harness.send(request).status, 403);
}

// The program's facts are known at start: a page asking for them never waits behind a long serial
// command, and its answer is given before the router returns.
TEST_F(RouterGuard, AnswersTheProgramsFactsWhileTheSerialExecutorIsBusy)
{
    struct Case {
        char const* command;
        char const* body;
    } const cases[] = {
        { "plugin%3Aapp%7Cversion", R"("1.5.2")" },
        { "plugin%3Aapp%7Cname", R"("Orvane Note")" },
    };
    std::promise<void> release;
    // Occupies the serial executor until release is set, so an answer routed through it could not
    // arrive during the loop below.
    harness.app().runtime().run_serial([released = release.get_future().share()] { released.wait(); });
    // Copies taken as handle returns; a late answer lands in its own shared slot.
    std::vector<std::optional<HttpResponse>> at_return;
    for (auto const& c : cases) {
        auto answer = std::make_shared<std::optional<HttpResponse>>();
        harness.router().handle(RouterHarness::page_request("POST", std::string("/__ipc/") + c.command, "{}"),
            [answer](HttpResponse response) { *answer = std::move(response); });
        at_return.push_back(*answer);
    }
    // The copies in at_return are already taken, so releasing the executor here cannot turn a late
    // answer into a pass.
    release.set_value();
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].command);
        ASSERT_TRUE(at_return[i].has_value());
        EXPECT_EQ(at_return[i]->status, 200);
        EXPECT_EQ(at_return[i]->body, cases[i].body);
    }
}
