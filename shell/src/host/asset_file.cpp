/*
 * Opens a requested file by resolving it through the scope, opening the resolved path and
 * comparing the descriptor's real path with it.
 */
#include "host/asset_file.h"

#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>

namespace orvane {

Result<UniqueFd> open_in_scope(AssetScope const& scope, std::filesystem::path const& requested, std::filesystem::path& resolved)
{
    auto checked = scope.resolve(requested);
    if (!checked)
        return checked.error();
    // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps the open from waiting
    // on a FIFO until the regular-file test below rejects it.
    UniqueFd file(::open(checked->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file.is_open())
        return make_error("no such file");
    std::error_code error;
    auto opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file.get()), error);
    struct stat status;
    if (error || opened != *checked || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return make_error("outside the asset scope");
    resolved = std::move(*checked);
    return file;
}

}
