#include <gtest/gtest.h>

#include "host/net/outbound.h"
#include "host/net/outbound_socket.h"
#include "support/scoped_environment.h"

namespace orvane::net {
namespace {

TEST(OutboundSocket, ReadsTheRedirectsAtEachConnection)
{
    testing::ScopedEnvironment environment("ORVANE_CONNECT_TO", "api.example.com:443:127.0.0.1:9443");
    EXPECT_EQ(connect_target("api.example.com", 443), (Endpoint { "127.0.0.1", 9443 }));
    environment.set("ORVANE_CONNECT_TO", "api.example.com:443:127.0.0.1:9444");
    EXPECT_EQ(connect_target("api.example.com", 443), (Endpoint { "127.0.0.1", 9444 }));
    environment.remove("ORVANE_CONNECT_TO");
    EXPECT_EQ(connect_target("api.example.com", 443), (Endpoint { "api.example.com", 443 }));
}

TEST(OutboundSocket, UnreadableExtraAuthorityIsAnError)
{
    testing::ScopedEnvironment environment("ORVANE_EXTRA_CA", "/nonexistent/authority.pem");
    auto context = client_tls_context();
    ASSERT_FALSE(context);
    EXPECT_NE(context.error().message.find("ORVANE_EXTRA_CA"), std::string::npos);
}

}
}
