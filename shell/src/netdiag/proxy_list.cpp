/*
 * Picks one proxy URL out of a list and masks credentials in text meant for people.
 * normalize_proxy_url() works on the pieces from proxy_list_pieces(), which are views into the
 * caller's text, and copies only its result. mask_proxy_credentials() scans by itself because it
 * has to keep the separators.
 */
#include "netdiag/proxy_list.h"

#include <cctype>
#include <vector>

#include "host/ascii_text.h"
#include "host/unicode_text.h"

namespace orvane::netdiag {

namespace {

// Splits at ",", ";" and Unicode white space, skipping empty pieces.
std::vector<std::string_view> proxy_list_pieces(std::string_view list)
{
    std::vector<std::string_view> pieces;
    size_t start = 0;
    size_t i = 0;
    auto flush = [&](size_t end) {
        auto piece = trim_white_space(list.substr(start, end - start));
        if (!piece.empty())
            pieces.push_back(piece);
    };
    while (i < list.size()) {
        // White space may take several bytes, so the scan moves on by the separator's whole
        // length.
        size_t separator = (list[i] == ',' || list[i] == ';') ? 1 : white_space_length_at(list.substr(i));
        if (separator) {
            flush(i);
            i += separator;
            start = i;
        } else {
            ++i;
        }
    }
    // The last piece has no separator after it and would be lost without this call.
    flush(list.size());
    return pieces;
}

}

std::optional<std::string> normalize_proxy_url(std::string_view list)
{
    // The first entry of each kind wins. Entries with other keys, such as "ftp=p:21", are ignored.
    std::optional<std::string_view> https, http, plain;
    for (auto piece : proxy_list_pieces(list)) {
        auto equals = piece.find('=');
        if (equals == std::string_view::npos) {
            if (!plain)
                plain = piece;
            continue;
        }
        auto key = ascii_lower(trim_white_space(piece.substr(0, equals)));
        auto value = trim_white_space(piece.substr(equals + 1));
        if (key == "https" && !https)
            https = value;
        else if (key == "http" && !http)
            http = value;
    }
    auto chosen = https ? https : http ? http : plain;
    if (!chosen || chosen->empty())
        return std::nullopt;
    if (chosen->find("://") != std::string_view::npos)
        return std::string(*chosen);
    return "http://" + std::string(*chosen);
}

std::string mask_proxy_credentials(std::string_view text)
{
    std::string masked;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        while (end < text.size() && text[end] != ',' && text[end] != ';' && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        auto token = text.substr(i, end - i);
        auto scheme = token.find("://");
        size_t authority = scheme == std::string_view::npos ? 0 : scheme + 3;
        // The search stops at the path, query or fragment, so an "@" in there is not taken for the
        // end of credentials.
        size_t authority_end = token.find_first_of("/?#", authority);
        if (authority_end == std::string_view::npos)
            authority_end = token.size();
        auto at = token.substr(0, authority_end).rfind('@');
        if (at != std::string_view::npos && at >= authority)
            masked.append(token.substr(0, authority)).append("***").append(token.substr(at));
        else
            masked.append(token);
        // The separator is copied back, so a text without credentials comes out unchanged.
        if (end < text.size())
            masked.push_back(text[end]);
        i = end + 1;
    }
    return masked;
}

}
