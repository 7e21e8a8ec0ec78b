/*
 * Finds and trims white space in UTF-8 text, where one blank takes one to three bytes. Trimming
 * and the blank test both rest on the length lookup at the front of a view. Trimming copies
 * nothing: the result points into the caller's bytes and lives no longer than they do.
 */
#include "host/unicode_text.h"

namespace orvane {

size_t white_space_length_at(std::string_view text)
{
    if (text.empty())
        return 0;
    switch (text[0]) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return 1;
    default:
        break;
    }
    // The other characters with the Unicode White_Space property.
    static std::string_view const WIDE[] = { "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
        "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F",
        "\u3000" };
    for (auto space : WIDE) {
        if (text.substr(0, space.size()) == space)
            return space.size();
    }
    return 0;
}

std::string_view trim_white_space(std::string_view text)
{
    while (size_t n = white_space_length_at(text))
        text.remove_prefix(n);
    // Scan from the front for the last non-blank character, as UTF-8 cannot be read backwards safely here.
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        if (size_t n = white_space_length_at(text.substr(i))) {
            i += n;
            continue;
        }
        // Steps over one whole character, so end never falls inside it: for "a b " end is 1, then
        // 3, which drops the last blank.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        end = i;
    }
    return text.substr(0, end);
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

}
