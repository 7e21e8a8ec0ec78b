/*
 * Builds the entries that describe vault files, from a stat alone or together with the file's
 * text. Both ways end in entry_of, so times and sizes are derived alike and can be compared with
 * each other.
 */
#include "vault/vault_entry.h"

#include <cerrno>

#include <fcntl.h>

#include "host/url_codec.h"
#include "vault/file_read.h"
#include "vault/system_text.h"

namespace orvane::vault {

Json to_json(VaultEntry const& entry)
{
    Json json = Json::object();
    json["rel"] = entry.rel;
    json["mtime_ms"] = entry.mtime_ms;
    json["size"] = entry.size;
    return json;
}

int64_t mtime_ms_of(struct stat const& status)
{
    if (status.st_mtim.tv_sec < 0)
        return 0;
    // For 12 seconds and 345,678,901 nanoseconds this gives 12,000 + 345 = 12,345. The cast comes
    // before the multiplication so that it is done in 64 bits.
    return static_cast<int64_t>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

VaultEntry entry_of(std::string rel, struct stat const& status)
{
    return VaultEntry { std::move(rel), mtime_ms_of(status), static_cast<uint64_t>(status.st_size) };
}

Result<VaultEntry> file_meta_entry(int folder, std::string const& name, std::string const& rel)
{
    struct stat status;
    // The name is resolved relative to the open folder descriptor. With flags 0 a link is
    // followed, so the metadata is that of its target.
    if (::fstatat(folder, name.c_str(), &status, 0) != 0) {
        // errno is saved first, as building the message could change it.
        int error = errno;
        return make_error("파일 정보 조회 실패(" + rel + "): " + system_text(error));
    }
    return entry_of(rel, status);
}

Result<std::optional<VaultFile>> read_text_entry(std::filesystem::path const& root, std::filesystem::path const& target, std::string const& rel)
{
    // This reader lives for one call; callers reading many files can pass their own to the other
    // overload.
    VaultFileReader reader(root);
    return read_text_entry(reader, target, rel);
}

Result<std::optional<VaultFile>> read_text_entry(VaultFileReader& reader, std::filesystem::path const& target, std::string const& rel)
{
    auto fail = [&](std::string const& cause) { return make_error("파일 읽기 실패(" + rel + "): " + cause); };
    struct stat status {};
    std::string text;
    if (int error = reader.read(target, text, &status)) {
        // A missing file is a success holding an empty optional, which keeps it apart from a read
        // failure.
        if (error == ENOENT)
            return std::optional<VaultFile> {};
        return fail(system_text(error));
    }
    if (!is_valid_utf8(text))
        return fail("stream did not contain valid UTF-8");
    return std::optional<VaultFile> { VaultFile { entry_of(rel, status), std::move(text) } };
}

}
