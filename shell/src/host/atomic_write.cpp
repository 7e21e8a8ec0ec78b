#include "host/atomic_write.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace orvane {

namespace {

std::string system_message(int error) { return std::strerror(error); }

}

std::optional<AtomicWriteFailure> write_file_atomically(std::filesystem::path const& target, std::string_view bytes, mode_t mode)
{
    auto part = target;
    part += ".part";
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return AtomicWriteFailure { WriteStage::Create, system_message(errno) };
    auto fail = [&](WriteStage stage, int error) {
        ::close(fd);
        ::unlink(part.c_str());
        return AtomicWriteFailure { stage, system_message(error) };
    };
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(WriteStage::Write, errno);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail(WriteStage::Write, errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(part.c_str());
        return AtomicWriteFailure { WriteStage::Write, system_message(error) };
    }
    if (::rename(part.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(part.c_str());
        return AtomicWriteFailure { WriteStage::Rename, system_message(error) };
    }
    // Make the rename itself durable.
    if (int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

}
