/*
 * Checks how versions are ordered, which texts count as equal and which are refused.
 */
#include <gtest/gtest.h>

#include "update/semantic_version.h"

namespace orvane::update {

TEST(SemanticVersion, OrdersByTheVersioningRules)
{
    // Each version ranks above the one before it.
    char const* const ascending[] = { "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
        "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.5.2", "1.5.10", "1.10.0", "2.0.0" };
    // Comparing neighbours is enough to cover the list. Numeric parts must compare as numbers: as
    // text, 1.5.10 would sort before 1.5.2.
    for (size_t i = 1; i < std::size(ascending); ++i) {
        SCOPED_TRACE(ascending[i]);
        auto lower = SemanticVersion::parse(ascending[i - 1]);
        auto higher = SemanticVersion::parse(ascending[i]);
        ASSERT_TRUE(lower && higher);
        EXPECT_LT(*lower, *higher);
    }
    // Neither the leading v nor the build part after the plus sign affects equality.
    EXPECT_EQ(*SemanticVersion::parse("v1.5.2+build.7"), *SemanticVersion::parse("1.5.2"));
}

TEST(SemanticVersion, RefusesWhatIsNotAVersion)
{
    for (auto const* text : { "", "1.5", "1.5.2.1", "01.5.2", "1.5.x", "1.5.2-", "1.5.2-01", "1.5.2+", "1..2", "-1.5.2" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SemanticVersion::parse(text));
    }
}

}
