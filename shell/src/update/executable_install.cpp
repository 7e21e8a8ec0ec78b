/*
 * Finds the program file an update has to replace, checks that its folder accepts new files, and
 * swaps in the new program. Write access matters for the folder and not the file, because the new
 * content arrives by a rename.
 */
#include "update/executable_install.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "host/atomic_write.h"

namespace orvane::update {

namespace {

// The literal is split because E is a hex digit and would otherwise be read as part of the escape.
constexpr std::string_view ELF_MAGIC = "\x7f"
                                       "ELF";
constexpr std::string_view DELETED_SUFFIX = " (deleted)";

}

std::filesystem::path running_executable()
{
    // The AppImage runtime names the image it runs from; /proc/self/exe points into its mount.
    if (char const* image = std::getenv("APPIMAGE"); image && *image == '/') {
        std::error_code error;
        if (std::filesystem::is_regular_file(image, error))
            return std::filesystem::canonical(image, error);
    }
    std::error_code error;
    // A failed read gives an empty path, which check_replaceable() refuses.
    std::string link = std::filesystem::read_symlink("/proc/self/exe", error).string();
    // Once an update has replaced the file, the link names the old one as deleted.
    if (link.size() > DELETED_SUFFIX.size() && link.ends_with(DELETED_SUFFIX))
        link.resize(link.size() - DELETED_SUFFIX.size());
    return link;
}

Result<void> check_replaceable(std::filesystem::path const& executable)
{
    auto folder = executable.parent_path();
    // For an empty path access() is not called, so errno would be stale and ENOENT is reported
    // instead.
    if (executable.empty() || ::access(folder.c_str(), W_OK) != 0)
        return make_error("cannot write to " + folder.string() + ": " + std::strerror(executable.empty() ? ENOENT : errno));
    return {};
}

Result<void> replace_executable(std::filesystem::path const& executable, std::string_view package)
{
    if (package.substr(0, ELF_MAGIC.size()) != ELF_MAGIC)
        return make_error("the update package is not a program for this system");
    // Used when the old file cannot be examined. Otherwise its permission bits are kept and the
    // owner's execute bit is added: 0644 becomes 0744.
    mode_t mode = 0755;
    if (struct stat status {}; ::stat(executable.c_str(), &status) == 0)
        mode = (status.st_mode & 07777) | 0100;
    if (auto failure = write_file_atomically(executable, package, AtomicWriteOptions { {}, ExistingTarget::Replace, mode }))
        return make_error("cannot replace " + executable.string() + ": " + failure->cause);
    return {};
}

}
