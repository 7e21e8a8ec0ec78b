/*
 * Reaches a vault file through an open descriptor of its folder plus a bare name, so later steps
 * need not walk the path again. open_vault_place fills the place; follow_file_link needs it filled
 * and may then move it to where a link leads.
 */
#include "vault/vault_place.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace orvane::vault {

int open_vault_place(std::filesystem::path const& root, std::filesystem::path const& target, CreateFolders create, VaultPlace& place)
{
    if (create == CreateFolders::Yes) {
        std::error_code error;
        std::filesystem::create_directories(root, error);
        if (error)
            return error.value();
    }
    UniqueFd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open())
        return errno;
    std::vector<std::string> parts;
    // With root /v and target /v/notes/a.md the parts are "notes" and "a.md": the loop below opens
    // the first, and the last becomes the name.
    for (auto const& part : target.lexically_relative(root))
        parts.push_back(part.string());
    if (parts.empty())
        return EINVAL;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        // EEXIST is the normal case of a folder already there. If something other than a folder
        // has the name, O_DIRECTORY makes the next open fail.
        if (create == CreateFolders::Yes && ::mkdirat(folder.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        UniqueFd next(::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!next.is_open())
            return errno;
        folder = std::move(next);
    }
    // Written only after every step succeeded, so a failure leaves the caller's place untouched.
    place.folder = std::move(folder);
    place.name = parts.back();
    return 0;
}

int follow_file_link(std::filesystem::path const& target, VaultPlace& place)
{
    struct stat status;
    // A name that does not exist yet is no link, so a new file keeps its place.
    if (::fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
        return 0;
    // realpath follows the whole chain of links and allocates its answer with malloc, hence the
    // std::free deleter.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(target.c_str(), nullptr), &std::free);
    if (!real)
        return errno;
    std::filesystem::path file(real.get());
    UniqueFd folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open())
        return errno;
    place.folder = std::move(folder);
    place.name = file.filename().string();
    return 0;
}

}
