/*
 * Copies a folder tree and, for a whole vault, flushes the copy or cleans up after a failure.
 * copy_dir_recursive creates the destination folder, then lists the source and handles each entry
 * by kind, calling itself for sub-folders. The first failure travels up through the recursion
 * unchanged. copy_vault_to then flushes the result and treats a failed flush like a failed copy.
 */
#include "vault/folder_copy.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/unique_fd.h"
#include "vault/directory.h"
#include "vault/folder_removal.h"
#include "vault/system_text.h"

namespace orvane::vault {

namespace {

Result<void> copy_failure(int error) { return make_error("복사 실패: " + system_text(error)); }

Result<void> copy_file_keeping_time(std::filesystem::path const& source, std::filesystem::path const& destination)
{
    // Read before the copy, because reading the source may change its access time.
    struct stat status;
    if (::stat(source.c_str(), &status) != 0)
        return copy_failure(errno);
    std::error_code error;
    std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return make_error("복사 실패: " + error.message());
    // The page compares modification times with its index; a copy that keeps them is not re-imported.
    struct timespec const times[2] = { status.st_atim, status.st_mtim };
    if (::utimensat(AT_FDCWD, destination.c_str(), times, 0) != 0)
        return copy_failure(errno);
    return {};
}

Result<void> copy_link(std::filesystem::path const& source, std::filesystem::path const& destination)
{
    std::vector<char> target(PATH_MAX + 1);
    // readlink adds no terminator, so one byte is kept back for the zero written below.
    ssize_t length = ::readlink(source.c_str(), target.data(), target.size() - 1);
    if (length < 0)
        return copy_failure(errno);
    target[static_cast<size_t>(length)] = '\0';
    // The link's text is copied as it stands: a relative link is resolved from its new place, an
    // absolute one leads where it did.
    if (::symlink(target.data(), destination.c_str()) != 0)
        return copy_failure(errno);
    return {};
}

Result<void> flush_to_disk(std::filesystem::path const& folder)
{
    UniqueFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // syncfs writes out the file system that holds the folder, so the copied files need not be
    // opened again one by one.
    if (!opened.is_open() || ::syncfs(opened.get()) != 0)
        return make_system_error(errno);
    return {};
}

}

Result<void> copy_dir_recursive(std::filesystem::path const& source, std::filesystem::path const& destination)
{
    std::error_code created;
    std::filesystem::create_directories(destination, created);
    if (created)
        return make_error("폴더 생성 실패: " + created.message());
    auto folder = Directory::open(source);
    if (!folder)
        return make_error("폴더 읽기 실패: " + folder.error().message);
    for (;;) {
        auto next = folder->next();
        if (!next)
            return make_error(next.error().message);
        if (!*next)
            return {};
        auto const& entry = **next;
        auto from = source / entry.name;
        auto to = destination / entry.name;
        // Starts as success, so a skipped entry does not end the loop.
        Result<void> copied;
        switch (entry.kind) {
        case EntryKind::Directory:
            copied = copy_dir_recursive(from, to);
            break;
        case EntryKind::Link:
            copied = copy_link(from, to);
            break;
        case EntryKind::File:
            if (!entry.name.ends_with(".part"))
                copied = copy_file_keeping_time(from, to);
            break;
        case EntryKind::Other:
            // Sockets and pipes carry no content to copy.
            break;
        }
        if (!copied)
            return copied;
    }
}

Result<void> copy_vault_to(std::filesystem::path const& current_root, std::filesystem::path const& target)
{
    std::error_code ignored;
    // Asked before the copy creates the target, since afterwards the answer would no longer tell
    // the two cases apart.
    bool const existed = std::filesystem::exists(target, ignored);
    auto copied = copy_dir_recursive(current_root, target);
    if (copied)
        copied = flush_to_disk(target);
    if (copied)
        return {};
    if (existed)
        remove_folder_contents(target);
    else
        remove_folder_tree(target);
    return make_error("vault 복사 실패 — 기존 위치를 계속 사용합니다: " + copied.error().message);
}

}
