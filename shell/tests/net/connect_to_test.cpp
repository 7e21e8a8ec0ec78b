#include <gtest/gtest.h>

#include "host/net/connect_to.h"

using namespace orvane::net;

TEST(ConnectTo, ReadsEntriesLikeCurl)
{
    auto rules = parse_connect_to(" sync.example.com:443:127.0.0.1:8443 ,bad-entry,::127.0.0.1:9000, [::1]:80:[::1]:8080,api.example.com:99999:x:1");
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].to_curl_entry(), "sync.example.com:443:127.0.0.1:8443");
    EXPECT_EQ(rules[1].to_curl_entry(), "::127.0.0.1:9000");
    EXPECT_EQ(rules[2].to_curl_entry(), "[::1]:80:[::1]:8080");
}

TEST(ConnectTo, FirstMatchingRuleDecides)
{
    auto rules = parse_connect_to("Sync.Example.com:443:127.0.0.1:8443,sync.example.com::127.0.0.2:,:80::8080");
    struct Case {
        char const* host;
        uint16_t port;
        Endpoint expected;
    } const cases[] = {
        { "sync.example.com", 443, { "127.0.0.1", 8443 } },
        { "SYNC.example.com", 444, { "127.0.0.2", 444 } },
        { "other.example.com", 80, { "other.example.com", 8080 } },
        { "other.example.com", 443, { "other.example.com", 443 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
        EXPECT_EQ(apply_connect_to(rules, c.host, c.port), c.expected);
    }
}

TEST(ConnectTo, BracketedTargetIsWrittenBare)
{
    EXPECT_EQ(apply_connect_to(parse_connect_to("a.test:443:[::1]:9443"), "a.test", 443), (Endpoint { "::1", 9443 }));
}
