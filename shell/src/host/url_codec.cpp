/*
 * Decodes URL escapes and checks, repairs and measures UTF-8 text. Validation and repair walk the
 * text with the same strict sequence check, and escape decoding ends in the repair, so its result
 * is valid UTF-8. The two UTF-16 helpers look only at byte patterns and count on valid input.
 */
#include "host/url_codec.h"

#include <cstdint>
#include <cstring>

namespace orvane {

namespace {

// Gives -1 for a character that is no hex digit, which percent_decode takes as "not an escape".
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the valid UTF-8 sequence at the start of text, or 0.
size_t utf8_sequence_length(std::string_view text)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so callers pass a text that is not empty.
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length;
    // The smallest code that needs this length; a lower one is an overlong form. C0 AF, for one,
    // yields 0x2F, below 0x80, and is refused.
    unsigned min;
    unsigned code;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Surrogates, D800 to DFFF, belong to UTF-16 alone and are not valid in UTF-8.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}

size_t utf16_length(std::string_view utf8)
{
    // Every byte but a continuation byte starts a character.
    size_t units = 0;
    // A lead byte from F0 up opens a four-byte character and adds a second unit for its surrogate
    // pair.
    for (unsigned char byte : utf8)
        units += ((byte & 0xC0) != 0x80) + (byte >= 0xF0);
    return units;
}

size_t utf16_prefix_bytes(std::string_view utf8, size_t units)
{
    size_t at = 0;
    while (units > 0) {
        if (at >= utf8.size())
            return std::string_view::npos;
        auto lead = static_cast<unsigned char>(utf8[at]);
        size_t taken = lead >= 0xF0 ? 2 : 1;
        // With one unit left, a four-byte character would be split between its surrogates.
        if (taken > units)
            return std::string_view::npos;
        at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units -= taken;
    }
    return at;
}

bool is_valid_utf8(std::string_view text)
{
    while (!text.empty()) {
        // Runs of ASCII, most of a note, are checked eight bytes at a time.
        uint64_t word;
        if (text.size() >= sizeof word) {
            std::memcpy(&word, text.data(), sizeof word);
            // A byte of 0x80 or more sets one of these top bits; the word then goes through the
            // full check, one character at a time.
            if ((word & 0x8080808080808080ULL) == 0) {
                text.remove_prefix(sizeof word);
                continue;
            }
        }
        size_t length = utf8_sequence_length(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string sanitize_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        size_t length = utf8_sequence_length(text);
        if (length == 0) {
            // Replaces one byte and tries again at the next, so a cut-off E2 82 becomes two
            // U+FFFD.
            out += "\xEF\xBF\xBD";
            length = 1;
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string percent_decode(std::string_view text)
{
    std::string raw;
    raw.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An incomplete or malformed escape such as "%4" or "%zz" stays in the text as it is.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                raw.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        raw.push_back(text[i]);
    }
    // Repair has to wait for all the bytes, as one character may span several escapes: "%C3%A9" is
    // a single "é".
    return sanitize_utf8(raw);
}

}
