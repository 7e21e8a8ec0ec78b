/*
 * Decodes padded base64 strictly: a wrong length, a foreign symbol or non-zero left-over bits give
 * an error. Symbols pass through a table built at compile time into a bit accumulator, which gives
 * up a byte whenever it holds eight bits.
 */
#include "vault/base64.h"

#include <array>

namespace orvane::vault {

namespace {

constexpr std::array<int, 256> make_decoding_table()
{
    std::array<int, 256> table {};
    // Zero is the value of "A", so unknown symbols need -1.
    table.fill(-1);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}

constexpr auto DECODING = make_decoding_table();

std::string invalid_symbol(unsigned char symbol, size_t offset)
{
    return "invalid symbol " + std::to_string(symbol) + " at offset " + std::to_string(offset);
}

}

Result<std::string> decode_base64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return make_error("invalid input length " + std::to_string(text.size()));
    // At most two "=" are taken off the end; any other one fails as an invalid symbol.
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    size_t const data_length = text.size() - padding;

    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < data_length; ++i) {
        auto symbol = static_cast<unsigned char>(text[i]);
        int value = DECODING[symbol];
        if (value < 0)
            return make_error(invalid_symbol(symbol, i));
        // Old bits shifted out at the top have already been written. "TWE=" gives 19, 22 and 4:
        // bytes 77 and 97, with two zero bits left. "TWF=" leaves 01 and is refused below.
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    // Left-over bits must be zero, so every byte string has exactly one encoding.
    if (bits > 0 && (accumulator & ((1u << bits) - 1)) != 0)
        return make_error("invalid last symbol " + std::to_string(static_cast<unsigned char>(text[data_length - 1])) + " at offset " + std::to_string(data_length - 1));
    return bytes;
}

}
