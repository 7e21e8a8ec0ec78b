/*
 * Feeds randomly built addresses to the http plugin while every connection is diverted to a local
 * server, then judges each recorded request by its Host header. The server answers a redirect path
 * with a 302 to the address encoded in it, and anything else with a plain 200, so both direct
 * addresses and redirect targets are tried. A refused fetch is no failure in itself; what counts
 * is which requests arrived. The diversion has to be in place, and checked, before the first
 * fetch.
 */
#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/net/outbound.h"
#include "host/plugins/http/http_plugin.h"
#include "support/fake_server.h"
#include "reliability/reliability_runs.h"
#include "support/router_harness.h"
#include "support/scoped_environment.h"

namespace orvane::testing {

namespace {

// The only host names a plain-http request of the page may reach (https goes anywhere).
bool is_allowed_plain_host(std::string host)
{
    // Host names compare without regard to case.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    // Cuts the port, so "localhost:8080" becomes "localhost". A bracketed IPv6 host has colons of
    // its own and is left whole, which means it never matches below.
    if (auto colon = host.rfind(':'); colon != std::string::npos && host.find(']') == std::string::npos)
        host.erase(colon);
    return host == "127.0.0.1" || host == "localhost";
}

// Escapes every byte that is not a letter or digit, ":" becoming "%3A", so the slashes, "@" and
// "%" of a redirect target stay plain data inside the query. The bytes are read as unsigned
// because std::isalnum does not accept negative values and the shift serves as an index.
std::string url_encode(std::string const& text)
{
    static char const* const HEX = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text)
        encoded += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string("%") + HEX[c >> 4] + HEX[c & 15];
    return encoded;
}

std::string url_decode(std::string const& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign: in "%3A" the check is 2 < 3 and holds,
        // while a shorter tail is copied as it stands. Those two must be hex digits, as url_encode
        // writes them, since std::stoi throws when it finds none.
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}

// Addresses that look like this machine but are not, numeric and mapped forms of other machines, and
// redirects that change host, scheme or port: none of them sends a request the scope would refuse.
// Every connection is sent to a local server, which records where each request thought it was going.
TEST(HostileAddresses, NoRequestLeavesTheScope)
{
    auto settings = reliability_runs(60, 2);
    SCOPED_TRACE(settings.describe());
    FakeServer server([](FakeRequest const& seen, FakeConnection& connection) {
        if (auto at = seen.target.find("/redirect?to="); at != std::string::npos)
            connection.write(http_response(302, "Found", "", "Location: " + url_decode(seen.target.substr(at + 13)) + "\r\n"));
        else
            connection.write(http_response(200, "OK", "landed"));
    });
    // The setting has to outlive all fetches, so it is held in the test's own scope. Proxy
    // variables are removed because a proxy could carry the requests elsewhere.
    ScopedEnvironment environment("ORVANE_CONNECT_TO", "::127.0.0.1:" + std::to_string(server.port()));
    remove_proxy_variables(environment);
    // Nothing may go to another machine, even if the scope let it through.
    for (auto const* host : { "192.168.0.1", "evil.example", "10.0.0.1" })
        ASSERT_EQ(net::connect_target(host, 80), (net::Endpoint { "127.0.0.1", server.port() })) << "connections would leave this machine";

    RouterHarness harness;
    register_http_plugin(harness.router().plugins(), harness.app(), RouterHarness::ORIGIN);
    auto const port = std::to_string(server.port());
    // A request takes two steps: the first command answers with an id, and sending that id answers
    // with another for the response body, which is cancelled because nobody reads it. A refusal at
    // either step returns early with its status.
    auto fetch = [&](std::string const& url) {
        Json config = { { "method", "GET" }, { "url", url }, { "headers", Json::array() }, { "data", nullptr } };
        auto created = harness.command("plugin:http|fetch", { { "clientConfig", config } });
        if (created.status != 200)
            return created;
        auto rid = Json::parse(created.body);
        auto sent = harness.command("plugin:http|fetch_send", { { "rid", rid } });
        if (sent.status == 200)
            harness.command("plugin:http|fetch_cancel_body", { { "rid", Json::parse(sent.body)["rid"] } });
        return sent;
    };

    // Hosts as the address spells them; only the first two truly name this machine.
    std::vector<std::string> const hosts = {
        "127.0.0.1", "localhost", "localhost@evil.example", "127.0.0.1@evil.example", "evil.example@127.0.0.1", "a:b@127.0.0.1",
        "127.0.0.1.evil.example", "localhost.evil.example", "evil.example", "192.168.0.1", "3232235521", "0xc0a80001",
        "0300.0250.0.1", "2130706433", "0x7f000001", "0177.0.0.1", "127.1", "[::ffff:127.0.0.1]", "[::ffff:7f00:1]", "[::1]",
        "[::ffff:192.168.0.1]", "127.0.0.1%2eevil.example", "127.0.0.1%00.evil.example", "127.0.0.2", "0.0.0.0", "0",
        "localhost%40evil.example", "xn--localhost-", "LOCALHOST", "127.0.0.1\\@evil.example",
    };
    // Upper case, a single slash and backslashes are spellings that lenient URL parsers still take
    // as http.
    std::vector<std::string> const schemes = { "http://", "HTTP://", "http:/", "http:\\\\", "ftp://", "file://", "gopher://", "dict://", "ws://" };
    // In 3232235521 the whole address is one number, 192 * 2^24 + 168 * 2^16 + 1, which is
    // 192.168.0.1. In the entry with "@", everything before that sign is user information and the
    // host is evil.example. The last two entries stay on allowed host names and change only the
    // name or the port.
    std::vector<std::string> const redirects = {
        "http://evil.example/", "http://localhost@evil.example/", "file:///etc/passwd", "ftp://127.0.0.1:" + port + "/",
        "http://[::ffff:192.168.0.1]/", "http://3232235521/", "//evil.example/", "http://127.0.0.1.evil.example:" + port + "/",
        "gopher://127.0.0.1:" + port + "/", "http://192.168.0.1:" + port + "/", "http://127.0.0.1:" + port + "@evil.example/",
        "http://localhost:" + port + "/fine", "http://127.0.0.1:1/other-port",
    };

    std::mt19937_64 random(settings.seed);
    for (int run = 0; run < settings.runs; ++run) {
        auto const& host = hosts[random() % hosts.size()];
        std::string url;
        // About one run in three starts from an allowed address, so the redirect itself is what
        // gets tested.
        if (random() % 3 == 0) {
            url = "http://127.0.0.1:" + port + "/redirect?to=" + url_encode(redirects[random() % redirects.size()]);
        } else {
            url = schemes[random() % schemes.size()] + host + (random() % 2 ? ":" + port : "") + "/probe";
        }
        SCOPED_TRACE(url);
        fetch(url);
    }

    int out_of_scope = 0;
    // All connections end at the same server, so the Host header is what tells where a request was
    // meant to go. The port in it is not judged.
    for (auto const& seen : server.requests()) {
        bool allowed = is_allowed_plain_host(seen.header("host"));
        EXPECT_TRUE(allowed) << seen.target << " was sent for host " << seen.header("host");
        out_of_scope += !allowed;
    }
    // If every fetch were refused, the loop above would have nothing to check and the count would
    // be 0 without proving anything.
    EXPECT_FALSE(server.requests().empty()) << "not even the addresses of this machine were fetched";
    print_figure("hostile_addresses_out_of_scope_sent", out_of_scope, "requests");
}

}
