/*
 * Converts between bytes and base64 text, decoding strictly by hand and encoding through OpenSSL.
 * Decoding runs whole quads through a lookup table and leaves the last one to decode_final_quad,
 * the only place where padding is accepted. Errors carry the offset and value of the offending
 * byte where one can be named.
 */
#include "host/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <openssl/evp.h>

namespace orvane {

namespace {

constexpr uint8_t INVALID = 0xff;
constexpr char PAD = '=';

constexpr std::array<uint8_t, 256> make_decode_table()
{
    std::array<uint8_t, 256> table {};
    // Bytes outside the alphabet stay INVALID. That includes the pad character, so "=" before the
    // last quad is refused as a symbol.
    table.fill(INVALID);
    constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < ALPHABET.size(); ++i)
        table[static_cast<uint8_t>(ALPHABET[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr auto DECODE_TABLE = make_decode_table();

Error invalid_symbol(size_t offset, unsigned char byte)
{
    return make_error("Invalid symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

Error invalid_last_symbol(size_t offset, unsigned char byte)
{
    return make_error("Invalid last symbol " + std::to_string(byte) + ", offset " + std::to_string(offset) + ".");
}

// The last one to four symbols, which may carry padding and stray bits.
Result<void> decode_final_quad(std::string_view text, size_t start, std::string& out)
{
    uint32_t bits = 0;
    size_t symbols = 0;
    size_t padding = 0;
    size_t first_padding = 0;
    unsigned char last_symbol = 0;
    for (size_t i = start; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte == PAD) {
            // Padding may only follow two or three symbols of a quad.
            if (i - start < 2)
                return invalid_symbol(i, byte);
            if (padding == 0)
                first_padding = i;
            ++padding;
            continue;
        }
        // A symbol after padding is blamed on the first pad: "QQ=A" reports symbol 61 at offset 2.
        if (padding > 0)
            return invalid_symbol(first_padding, PAD);
        uint8_t value = DECODE_TABLE[byte];
        if (value == INVALID)
            return invalid_symbol(i, byte);
        // Symbols fill the word from the top, at shifts 26, 20, 14 and 8, so finished bytes can be
        // read from the high end.
        bits |= static_cast<uint32_t>(value) << (26 - 6 * symbols);
        last_symbol = byte;
        ++symbols;
    }
    // Empty text passes with no symbols and decodes to nothing; a single symbol holds only six
    // bits and cannot make a byte.
    if (!text.empty() && symbols < 2)
        return make_error("Invalid input length: " + std::to_string(start + symbols));
    // Padding is required: "QQ" fails here, while "QQ==" counts two symbols and two pads.
    if ((symbols + padding) % 4 != 0)
        return make_error("Invalid padding");

    // Two symbols give 12 bits, so one byte and four spare bits, which must be zero. "QQ=="
    // decodes to "A", but "QR==" sets a spare bit and is refused at offset 1.
    size_t const bytes = symbols * 6 / 8;
    uint32_t const unused = bytes == 0 ? ~0u : ~0u >> (bytes * 8);
    if (bits & unused)
        return invalid_last_symbol(start + symbols - 1, last_symbol);
    for (size_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(bits >> (24 - 8 * i)));
    return {};
}

}

Result<std::string> decode_base64(std::string_view text)
{
    size_t const remainder = text.size() % 4;
    // A lone trailing symbol is most often a stray newline: name it rather than the length.
    if (remainder == 1) {
        auto last = static_cast<unsigned char>(text.back());
        if (last != PAD && DECODE_TABLE[last] == INVALID)
            return invalid_symbol(text.size() - 1, last);
    }
    // Every quad but the last is plain symbols; the last one goes to decode_final_quad.
    size_t const body = text.size() < 4 ? 0 : text.size() - (remainder == 0 ? 4 : remainder);

    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    // For the 8 characters of "QUJDRA==" body is 4: "QUJD" is decoded here and "RA==" is left for
    // the tail.
    for (size_t quad = 0; quad < body; quad += 4) {
        uint32_t bits = 0;
        for (size_t i = quad; i < quad + 4; ++i) {
            auto byte = static_cast<unsigned char>(text[i]);
            uint8_t value = DECODE_TABLE[byte];
            if (value == INVALID)
                return invalid_symbol(i, byte);
            bits = bits << 6 | value;
        }
        // The quad holds 24 bits, and each cast keeps the low eight of the shifted value.
        out.push_back(static_cast<char>(bits >> 16));
        out.push_back(static_cast<char>(bits >> 8));
        out.push_back(static_cast<char>(bits));
    }
    if (auto tail = decode_final_quad(text, body, out); !tail)
        return tail.error();
    return out;
}

std::string encode_base64(std::string_view bytes)
{
    // Four characters for each started triple, so 4 bytes need 8 characters and empty input needs
    // none.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    auto const* in = reinterpret_cast<unsigned char const*>(bytes.data());
    // EVP_EncodeBlock takes an int length, so long input goes a whole number of triples at a time.
    constexpr size_t CHUNK = 3 << 20;
    for (size_t at = 0; at < bytes.size(); at += CHUNK) {
        int length = static_cast<int>(std::min(CHUNK, bytes.size() - at));
        // The return value leaves out the terminating NUL that OpenSSL also writes; the next chunk
        // overwrites it, or it lands on the string's own terminator. As only the last chunk can be
        // a partial triple, padding appears only at the end.
        out += EVP_EncodeBlock(out, in + at, length);
    }
    return text;
}

}
