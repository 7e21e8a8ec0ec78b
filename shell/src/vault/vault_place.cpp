#include "vault/vault_place.h"

#include <cerrno>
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
    // The root itself may be reached through links: the user chose it.
    UniqueFd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open())
        return errno;
    std::vector<std::string> parts;
    for (auto const& part : target.lexically_relative(root))
        parts.push_back(part.string());
    if (parts.empty())
        return EINVAL;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (create == CreateFolders::Yes && ::mkdirat(folder.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        UniqueFd next(::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.is_open())
            return errno;
        folder = std::move(next);
    }
    place.folder = std::move(folder);
    place.name = parts.back();
    return 0;
}

}
