#pragma once

#include <optional>
#include <string>

#include "host/command.h"
#include "vault/vault_entry.h"

namespace orvane::vault {

// The answer of a batch read, raw, so that thousands of texts cross without JSON escapes: a 32-bit
// little-endian length and that many bytes of a JSON array, with one entry per file asked for in
// order, null for a file that does not exist or [mtime_ms, size, SHA-256 of the bytes, length of
// the text in UTF-16 units]; then the texts' UTF-8 bytes back to back, in the same order, so that
// the page decodes them once and cuts each text by its length.
class EntriesAnswer {
public:
    void add(std::optional<VaultFile> const& file);
    std::string finish() &&;

private:
    Json m_index = Json::array();
    std::string m_texts;
};

}
