/*
 * Trims by taking one UTF-8 sequence at a time from the front, then from the back, and dropping it
 * while it decodes to white space. The result is a view into the caller's text, so it is valid
 * only as long as that text is.
 */
#include "git_report/text_trim.h"

namespace orvane::git_report {

namespace {

bool is_white_space(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The code point encoded by one whole UTF-8 sequence; invalid input gives a non-space value.
char32_t decode(std::string_view sequence)
{
    auto lead = static_cast<unsigned char>(sequence[0]);
    if (lead < 0x80)
        return lead;
    // The lead byte keeps 5, 4 or 3 payload bits and each following byte adds 6: E3 80 80 gives 3,
    // then 0xC0, then 0x3000, the ideographic space.
    char32_t code = sequence.size() == 2 ? lead & 0x1F : sequence.size() == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t i = 1; i < sequence.size(); ++i)
        code = (code << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return code;
}

size_t first_sequence_length(std::string_view text)
{
    size_t length = 1;
    while (length < text.size() && length < 4 && is_continuation(text[length]))
        ++length;
    return length;
}

size_t last_sequence_length(std::string_view text)
{
    // Walks back over continuation bytes to the lead byte, four bytes at most.
    size_t length = 1;
    while (length < text.size() && length < 4 && is_continuation(text[text.size() - length]))
        ++length;
    return length;
}

}

std::string_view trim_white_space(std::string_view text)
{
    while (!text.empty()) {
        size_t length = first_sequence_length(text);
        if (!is_white_space(decode(text.substr(0, length))))
            break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        size_t length = last_sequence_length(text);
        if (!is_white_space(decode(text.substr(text.size() - length))))
            break;
        text.remove_suffix(length);
    }
    return text;
}

}
