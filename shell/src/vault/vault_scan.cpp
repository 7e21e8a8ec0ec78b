#include "vault/vault_scan.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "host/url_codec.h"
#include "vault/directory.h"
#include "vault/system_text.h"

namespace orvane::vault {

namespace {

bool is_part_file(std::string const& name) { return name.ends_with(".part"); }

Result<void> walk(Directory& folder, std::string const& prefix, std::vector<VaultEntry>& out)
{
    for (;;) {
        int error = 0;
        auto entry = folder.next(error);
        if (!entry) {
            if (error)
                return make_error("폴더 항목 읽기 실패: " + system_text(error));
            return {};
        }
        // A name that is not UTF-8 cannot become a rel, and neither can anything below it.
        if (!is_valid_utf8(entry->name))
            continue;
        if (entry->kind == EntryKind::Directory) {
            auto child = folder.open_child(entry->name, error);
            if (!child) {
                if (error == ENOENT)
                    continue;
                return make_error("폴더 읽기 실패: " + system_text(error));
            }
            if (auto walked = walk(*child, prefix + entry->name + "/", out); !walked)
                return walked;
            continue;
        }
        if (entry->kind != EntryKind::File || is_part_file(entry->name))
            continue;
        struct stat status;
        if (::fstatat(folder.fd(), entry->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            error = errno;
            if (error == ENOENT)
                continue;
            return make_error("폴더 항목 읽기 실패: " + system_text(error));
        }
        out.push_back(entry_of(prefix + entry->name, status));
    }
}

}

Result<std::vector<VaultEntry>> walk_vault_files(std::filesystem::path const& root)
{
    std::vector<VaultEntry> files;
    int error = 0;
    auto folder = Directory::open(root, error);
    if (!folder) {
        if (error == ENOENT)
            return files;
        return make_error("폴더 읽기 실패: " + system_text(error));
    }
    if (auto walked = walk(*folder, "", files); !walked)
        return walked.error();
    return files;
}

}
