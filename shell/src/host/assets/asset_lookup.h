#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "host/assets/embedded_assets.h"

namespace orvane {

// Directive name to source list, as configured.
using ContentSecurityPolicy = std::map<std::string, std::string>;

struct ServedAsset {
    std::string key;
    std::string bytes;
    std::string content_type;
    std::optional<std::string> csp; // only for HTML pages
};

// Serves the page's origin from the embedded table; every path ends, at the latest, at the page.
class AssetLookup {
public:
    AssetLookup(EmbeddedAssets const& assets, std::optional<ContentSecurityPolicy> policy);

    ServedAsset serve(std::string_view request_path) const;

    // The policy header of an HTML page: hashes appended to script-src, every other directive as configured.
    std::string policy_header(std::string_view page_key) const;

private:
    std::shared_ptr<std::string const> decompressed(std::string_view key) const;

    std::map<std::string, std::string_view, std::less<>> m_records;
    // Each asset is decoded on its first request and kept: a page load asks for the same few files.
    mutable std::mutex m_decoded_mutex;
    mutable std::map<std::string, std::shared_ptr<std::string const>, std::less<>> m_decoded;
    EmbeddedAssets const& m_assets;
    std::optional<ContentSecurityPolicy> m_policy;
};

std::string content_type_for(std::string_view key, std::string_view bytes);

// Decodes one Brotli stream; nothing when it is damaged.
std::optional<std::string> brotli_decompress(std::string_view stream);

}
