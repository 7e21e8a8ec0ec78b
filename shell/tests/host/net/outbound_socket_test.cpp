/*
 * Checks two parts of making outgoing connections: a rule list in the form of curl's connect-to
 * option that swaps the host and port to dial, and a TLS context that fails when the extra
 * authority file cannot be read.
 */
#include <gtest/gtest.h>

#include "host/net/outbound_socket.h"
#include "support/scoped_environment.h"

namespace orvane::net {
namespace {

TEST(ConnectRules, RedirectLikeCurlConnectTo)
{
    // A rule is host:port:new host:new port. An empty match field fits anything, so `:80:` catches
    // anything.example, and an empty target field keeps the asked value, so other.example on 123
    // goes to localhost on 123. `broken:1:2` has too few fields and is dropped.
    auto rules = parse_connect_rules("api.example.com:443:127.0.0.1:9443,:80:127.0.0.1:8080,broken:1:2,other.example::localhost:");
    struct Case {
        char const* host;
        char const* port;
        char const* to_host;
        char const* to_port;
    } const cases[] = {
        { "api.example.com", "443", "127.0.0.1", "9443" },
        { "api.example.com", "8443", "api.example.com", "8443" },
        { "anything.example", "80", "127.0.0.1", "8080" },
        { "other.example", "123", "localhost", "123" },
        { "broken", "1", "broken", "1" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(std::string(test.host) + ":" + test.port);
        auto target = apply_connect_rules(rules, test.host, test.port);
        EXPECT_EQ(target.host, test.to_host);
        EXPECT_EQ(target.port, test.to_port);
    }
    EXPECT_TRUE(parse_connect_rules("").empty());
}

TEST(ClientTls, UnreadableExtraAuthorityIsAnError)
{
    testing::ScopedEnvironment environment("ORVANE_EXTRA_CA", "/nonexistent/authority.pem");
    auto context = client_tls_context();
    ASSERT_FALSE(context);
    EXPECT_NE(context.error().message.find("ORVANE_EXTRA_CA"), std::string::npos);
}

}
}
