/*
 * Parses release timestamps and formats them again in the offset they came with, then checks which
 * texts the parser refuses.
 */
#include <gtest/gtest.h>

#include "update/release_date.h"

namespace orvane::update {

TEST(ReleaseDate, FormatsInTheServersOffset)
{
    struct Case {
        char const* pub_date;
        char const* formatted;
    };
    // Hours lose their leading zero, and fractions lose trailing zeros but keep one digit: .250
    // becomes .25 and .000 becomes .0.
    Case const cases[] = {
        { "2025-06-01T03:04:05+09:00", "2025-06-01 3:04:05.0 +09:00:00" },
        { "2025-06-01T23:59:59.250Z", "2025-06-01 23:59:59.25 +00:00:00" },
        { "2024-02-29t00:00:00.123456789-05:30", "2024-02-29 0:00:00.123456789 -05:30:00" },
        { "2025-12-31T10:20:30.000+00:00", "2025-12-31 10:20:30.0 +00:00:00" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.pub_date);
        auto date = parse_release_date(test.pub_date);
        ASSERT_TRUE(date);
        EXPECT_EQ(format_release_date(*date), test.formatted);
    }
}

TEST(ReleaseDate, RefusesWhatIsNotATimestamp)
{
    // 2025 is no leap year, and the last text has ten fraction digits where nine are accepted
    // above.
    for (auto const* text : { "", "2025-06-01", "2025-06-01 03:04:05Z", "2025-02-29T00:00:00Z", "2025-13-01T00:00:00Z",
             "2025-06-01T24:00:00Z", "2025-06-01T03:04:05", "2025-06-01T03:04:05.Z", "2025-06-01T03:04:05+0900",
             "2025-06-01T03:04:05.1234567890Z" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_release_date(text));
    }
}

}
