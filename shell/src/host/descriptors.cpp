/*
 * Sets the close-on-exec flag on open descriptors, in one kernel call where that works and
 * otherwise one descriptor at a time through /proc/self/fd.
 */
#include "host/descriptors.h"

#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <unistd.h>

namespace orvane {

void set_close_on_exec(int fd)
{
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC))
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

void close_descriptors_on_exec()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11 lack the flag: walk the open descriptors instead.
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing)
        return;
    int const own = ::dirfd(listing);
    while (auto* entry = ::readdir(listing)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // "." and ".." are skipped because no digits are parsed from them; own is skipped because
        // closedir closes it.
        if (end != entry->d_name && *end == '\0' && fd > 2 && fd != own)
            set_close_on_exec(static_cast<int>(fd));
    }
    ::closedir(listing);
}

}
