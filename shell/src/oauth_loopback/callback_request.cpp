/*
 * Reads a parameter from a raw HTTP request by looking at its first line only. request_query()
 * cuts out the query, still encoded, and query_param() finds one value in it and decodes it.
 */
#include "oauth_loopback/callback_request.h"

#include <algorithm>

#include "host/url_codec.h"

namespace orvane::oauth_loopback {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Takes the next blank-separated token off the front of line.
std::string_view next_token(std::string_view& line)
{
    while (!line.empty() && is_blank(line.front()))
        line.remove_prefix(1);
    size_t end = 0;
    while (end < line.size() && !is_blank(line[end]))
        ++end;
    auto token = line.substr(0, end);
    line.remove_prefix(end);
    return token;
}

}

std::string request_query(std::string_view request)
{
    // Without a line break the whole text counts as the request line.
    auto line = request.substr(0, request.find_first_of("\r\n"));
    next_token(line); // the method
    auto target = next_token(line);
    auto question = target.find('?');
    // "GET /cb?code=a%2Bb HTTP/1.1" gives "code=a%2Bb".
    return question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1));
}

std::optional<std::string> query_param(std::string_view query, std::string_view name)
{
    while (true) {
        auto amp = query.find('&');
        auto piece = query.substr(0, amp);
        auto equals = piece.find('=');
        // The name is compared undecoded and the first match wins. "code=" gives an empty value,
        // whereas a bare "code" is skipped.
        if (equals != std::string_view::npos && piece.substr(0, equals) == name) {
            // Replacing "+" before decoding keeps an encoded "%2B" a plus sign.
            std::string value(piece.substr(equals + 1));
            std::replace(value.begin(), value.end(), '+', ' ');
            return percent_decode(value);
        }
        // This must come before the advance: npos + 1 wraps to 0, and the loop would never end.
        if (amp == std::string_view::npos)
            return std::nullopt;
        query.remove_prefix(amp + 1);
    }
}

}
