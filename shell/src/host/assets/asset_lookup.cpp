/*
 * Answers page requests from the compressed table built into the program. A request path is
 * cleaned, tried under several keys and decompressed on first use; the key that matched then
 * decides the content type and, for HTML, the policy header. The record map is filled in the
 * constructor and only read afterwards, while the map of decoded files grows under its mutex.
 */
#include "host/assets/asset_lookup.h"

#include <brotli/decode.h>

#include "host/url_codec.h"

namespace orvane {

AssetLookup::AssetLookup(EmbeddedAssets const& assets, std::optional<ContentSecurityPolicy> policy)
    : m_assets(assets)
    , m_policy(std::move(policy))
{
    // Keys are copied but the compressed bytes are only viewed, so the table must outlive this
    // object. If a key came twice, emplace would keep the first.
    for (auto const& asset : assets.assets)
        m_records.emplace(std::string(asset.key), asset.brotli);
}

std::optional<std::string> brotli_decompress(std::string_view stream)
{
    auto* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return std::nullopt;
    std::string out;
    auto const* next_in = reinterpret_cast<uint8_t const*>(stream.data());
    size_t available_in = stream.size();
    BrotliDecoderResult result;
    // Each round yields up to 64 KiB. All input is given at once, so a truncated stream ends the
    // loop by asking for more input and is answered as damaged.
    do {
        uint8_t buffer[65536];
        uint8_t* next_out = buffer;
        size_t available_out = sizeof buffer;
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<char*>(buffer), sizeof buffer - available_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    BrotliDecoderDestroyInstance(state);
    if (result != BROTLI_DECODER_RESULT_SUCCESS)
        return std::nullopt;
    return out;
}

std::shared_ptr<std::string const> AssetLookup::decompressed(std::string_view key) const
{
    auto it = m_records.find(key);
    if (it == m_records.end())
        return nullptr;
    // Held through the decompression too, so two threads asking for the same file do not both
    // decode it; the price is that other files wait meanwhile.
    std::lock_guard lock(m_decoded_mutex);
    if (auto decoded = m_decoded.find(key); decoded != m_decoded.end())
        return decoded->second;
    // A damaged stream counts as a missing record and takes the fallbacks.
    auto bytes = brotli_decompress(it->second);
    if (!bytes)
        return nullptr;
    auto kept = std::make_shared<std::string const>(std::move(*bytes));
    m_decoded.emplace(it->first, kept);
    return kept;
}

std::string content_type_for(std::string_view key, std::string_view bytes)
{
    // The match is case-sensitive and takes everything after the last dot of the whole key:
    // "/v1.2/about" gives "2/about", which is not in the table, and its bytes decide.
    auto dot = key.rfind('.');
    std::string_view extension = dot == std::string_view::npos ? std::string_view {} : key.substr(dot + 1);
    static std::map<std::string_view, std::string_view> const TYPES {
        { "html", "text/html" },
        { "htm", "text/html" },
        { "js", "text/javascript" },
        { "mjs", "text/javascript" },
        { "css", "text/css" },
        { "json", "application/json" },
        { "svg", "image/svg+xml" },
        { "png", "image/png" },
        { "jpg", "image/jpeg" },
        { "jpeg", "image/jpeg" },
        { "gif", "image/gif" },
        { "webp", "image/webp" },
        { "ico", "image/vnd.microsoft.icon" },
        { "woff", "font/woff" },
        { "woff2", "font/woff2" },
        { "txt", "text/plain" },
        { "wasm", "application/wasm" },
    };
    if (auto it = TYPES.find(extension); it != TYPES.end())
        return std::string(it->second);
    // No known extension: look at the bytes, so a page without ".html" still renders.
    auto start = bytes.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && bytes.substr(start, 1) == "<")
        return "text/html";
    return "application/octet-stream";
}

// Requires a configured policy, since m_policy is dereferenced unchecked; serve tests it first.
// Directives come out in the map's alphabetical order, joined like "default-src 'self'; script-src
// 'self' 'sha256-...'".
std::string AssetLookup::policy_header(std::string_view page_key) const
{
    std::string header;
    for (auto const& [directive, configured] : *m_policy) {
        std::string sources = configured;
        if (directive == "script-src") {
            for (auto const& page : m_assets.page_hashes) {
                if (page.page != page_key)
                    continue;
                for (auto const& hash : page.hashes)
                    sources += " " + std::string(hash.source);
            }
        }
        if (!header.empty())
            header += "; ";
        header += directive + " " + sources;
    }
    return header;
}

ServedAsset AssetLookup::serve(std::string_view request_path) const
{
    // Only the path is looked up; a query or fragment never names an asset.
    request_path = request_path.substr(0, request_path.find_first_of("?#"));
    if (!request_path.empty() && request_path.back() == '/')
        request_path.remove_suffix(1);
    // Decoded only after the query was cut off, so an encoded "%3F" stays part of the name.
    std::string path = percent_decode(request_path);
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    if (path.empty())
        path = "index.html";

    ServedAsset served;
    // For "notes" the keys are "/notes", "/notes.html", "/notes/index.html" and last
    // "/index.html". The key that hit is kept, so an unknown path served with the main page also
    // gets that page's hashes. When none decodes, key and bytes stay empty and the type is
    // application/octet-stream.
    for (std::string const& key : { "/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html") }) {
        if (auto bytes = decompressed(key)) {
            served.key = key;
            served.bytes = *bytes;
            break;
        }
    }
    served.content_type = content_type_for(served.key, served.bytes);
    if (served.content_type == "text/html" && m_policy)
        served.csp = policy_header(served.key);
    return served;
}

}
