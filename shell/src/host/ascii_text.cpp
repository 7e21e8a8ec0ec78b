/*
 * Both functions test single bytes against ASCII characters, so the bytes of multi-byte UTF-8
 * characters stay as they are.
 */
#include "host/ascii_text.h"

namespace orvane {

std::string ascii_lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string_view trim_ascii(std::string_view text)
{
    constexpr std::string_view SPACE = " \t\r\n\f\v";
    auto first = text.find_first_not_of(SPACE);
    if (first == std::string_view::npos)
        return {};
    // For " ab " first is 1 and the last match 2, so the length is 2.
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

}
