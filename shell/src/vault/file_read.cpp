#include "vault/file_read.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace orvane::vault {

int read_whole_file(std::filesystem::path const& file, std::string& bytes, struct stat* status)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    if (status && ::fstat(fd, status) != 0)
        return errno;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

}
