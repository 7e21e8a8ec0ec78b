#include <gtest/gtest.h>

#include "host/net/error_chain.h"

namespace orvane::net {
namespace {

TEST(ErrorChain, JoinsCausesAndSkipsOnesTheTextEndsWith)
{
    EXPECT_EQ(error_chain_text({ "outer", {} }), "outer");
    EXPECT_EQ(error_chain_text({ "outer", { "inner", "root" } }), "outer \u2190 inner \u2190 root");
    EXPECT_EQ(error_chain_text({ "request failed: timed out", { "timed out" } }), "request failed: timed out");
    EXPECT_EQ(error_chain_text({ "a", { "b: c", "c", "d" } }), "a \u2190 b: c \u2190 d");
}

}
}
