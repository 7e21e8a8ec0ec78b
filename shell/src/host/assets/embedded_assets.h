#pragma once

#include <span>
#include <string_view>

namespace orvane {

// One file of the page's build output, stored as a Brotli stream.
struct EmbeddedAsset {
    std::string_view key; // "/index.html", "/assets/index-abc.js", ...
    std::string_view brotli;
};

// A CSP hash source: "'sha256-...'" of a script.
struct ScriptHash {
    std::string_view kind; // "script" or "style"
    std::string_view source;
};

struct PageScriptHashes {
    std::string_view page;
    std::span<ScriptHash const> hashes;
};

struct EmbeddedAssets {
    std::span<EmbeddedAsset const> assets;
    std::span<PageScriptHashes const> page_hashes;
};

// The table generated at build time from the page's build output.
EmbeddedAssets const& embedded_assets();

// A plain file compiled in as it is: configuration, the bridge script, the window icon.
struct EmbeddedFile {
    std::string_view name;
    std::string_view bytes;
};

std::span<EmbeddedFile const> embedded_files();
// Empty when no such file was compiled in.
std::string_view embedded_file(std::string_view name);

}
