/*
 * Collects the index and the texts side by side, then joins them behind a length prefix, so add
 * must be called once per file in the order asked for.
 */
#include "vault/entries_answer.h"

#include <cstdint>

#include "host/sha256_hex.h"
#include "host/url_codec.h"

namespace orvane::vault {

void EntriesAnswer::add(std::optional<VaultFile> const& file)
{
    if (!file) {
        m_index.push_back(nullptr);
        return;
    }
    m_index.push_back(Json::array({ file->entry.mtime_ms, file->entry.size, sha256_hex(file->text), utf16_length(file->text) }));
    m_texts += file->text;
}

std::string EntriesAnswer::finish() &&
{
    auto const index = m_index.dump();
    auto const length = static_cast<uint32_t>(index.size());
    std::string answer;
    answer.reserve(4 + index.size() + m_texts.size());
    // Lowest byte first whatever the machine's byte order: an index of 300 bytes gives 2C 01 00
    // 00.
    for (int shift = 0; shift < 32; shift += 8)
        answer.push_back(static_cast<char>((length >> shift) & 0xFF));
    answer += index;
    answer += m_texts;
    return answer;
}

}
