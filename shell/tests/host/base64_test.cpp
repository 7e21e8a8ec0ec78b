#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/base64.h"

namespace orvane {

namespace {

struct CanonicalCase {
    std::string text;
    std::string bytes;
};

std::vector<CanonicalCase> const CANONICAL_CASES = {
    { "", "" },
    { "Zg==", "f" },
    { "Zm8=", "fo" },
    { "Zm9v", "foo" },
    { "Zm9vYg==", "foob" },
    { "Zm9vYmE=", "fooba" },
    { "Zm9vYmFy", "foobar" },
    { "+/8=", "\xfb\xff" },
    { "AAEC/w==", std::string("\x00\x01\x02\xff", 4) },
};

}

TEST(Base64Decode, DecodesCanonicalStandardBase64)
{
    for (auto const& c : CANONICAL_CASES) {
        SCOPED_TRACE(c.text);
        auto decoded = decode_base64(c.text);
        ASSERT_TRUE(decoded) << decoded.error().message;
        EXPECT_EQ(*decoded, c.bytes);
    }
}

TEST(Base64Encode, WritesCanonicalStandardBase64)
{
    for (auto const& c : CANONICAL_CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encode_base64(c.bytes), c.text);
    }
}

TEST(Base64Encode, LongInputReadsBackWhole)
{
    // Past the encoder's internal run length, ending in a partial triple.
    std::string bytes((3 << 20) * 2 + 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 37 + (i >> 12));
    auto text = encode_base64(bytes);
    EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    auto decoded = decode_base64(text);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_TRUE(*decoded == bytes);
}

TEST(Base64Decode, RejectsWithTheDecoderMessages)
{
    struct Case {
        std::string text;
        std::string message;
    };
    std::vector<Case> const cases = {
        // A byte outside the alphabet: its value, then its offset.
        { "Zm9v!mFy", "Invalid symbol 33, offset 4." },
        { "Zm 9v", "Invalid symbol 32, offset 2." },
        { "Zm9v\n", "Invalid symbol 10, offset 4." },
        { "Zm9-", "Invalid symbol 45, offset 3." },
        { "Zm9_", "Invalid symbol 95, offset 3." },
        // Padding before the end, or after fewer than two symbols of a quad.
        { "Zg==Zm9v", "Invalid symbol 61, offset 2." },
        { "====", "Invalid symbol 61, offset 0." },
        { "Z===", "Invalid symbol 61, offset 1." },
        { "Zm=9", "Invalid symbol 61, offset 2." },
        { "Zm9vZ===", "Invalid symbol 61, offset 5." },
        // One symbol too few or too many for any byte count.
        { "Z", "Invalid input length: 1" },
        { "Zm9vY", "Invalid input length: 5" },
        // Missing or extra padding.
        { "Zg", "Invalid padding" },
        { "Zg=", "Invalid padding" },
        { "Zm8", "Invalid padding" },
        { "Zm9vYg", "Invalid padding" },
        // Bits left over after the last whole byte must be zero.
        { "Zh==", "Invalid last symbol 104, offset 1." },
        { "Zm9=", "Invalid last symbol 57, offset 2." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto decoded = decode_base64(c.text);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().message, c.message);
    }
}

}
