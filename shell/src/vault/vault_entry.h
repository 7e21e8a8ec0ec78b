#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "host/command.h"
#include "host/result.h"
#include "vault/file_read.h"

namespace orvane::vault {

// One vault file as the page's reconciliation compares it.
struct VaultEntry {
    std::string rel;
    int64_t mtime_ms { 0 };
    uint64_t size { 0 };
};

struct VaultFile {
    VaultEntry entry;
    std::string text;
};

Json to_json(VaultEntry const& entry);

// Milliseconds since 1970, rounded down; 0 for times before 1970.
int64_t mtime_ms_of(struct stat const& status);
VaultEntry entry_of(std::string rel, struct stat const& status);

// The file's metadata; "파일 정보 조회 실패({}): {}" when it cannot be read.
Result<VaultEntry> file_meta_entry(int folder, std::string const& name, std::string const& rel);

// The file's text with the metadata of the same opened file; nothing when it does not exist.
// Any other failure, content that is not UTF-8 included: "파일 읽기 실패({}): {}".
// Reads target, a path the vault path rule gave below root, as read_vault_file does.
Result<std::optional<VaultFile>> read_text_entry(std::filesystem::path const& root, std::filesystem::path const& target, std::string const& rel);
// The same through a reader that keeps the folder of the previous file open.
Result<std::optional<VaultFile>> read_text_entry(VaultFileReader& reader, std::filesystem::path const& target, std::string const& rel);

}
