/*
 * Takes an exclusive flock on a file in the data folder and answers an InstanceLock that owns the
 * descriptor, so the lock lasts no longer than that object keeps it open.
 */
#include "host/instance_lock.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>

namespace orvane {

Result<InstanceLock> InstanceLock::acquire(std::filesystem::path const& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return make_error("데이터 폴더를 만들 수 없습니다: " + error.message());
    // Close-on-exec, so a restart (which re-executes in place) takes the lock anew instead of inheriting it.
    UniqueFd fd(::open((folder / INSTANCE_LOCK_FILE).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.is_open())
        return make_error(std::string("잠금 파일을 열 수 없습니다: ") + std::strerror(errno));
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // A lock held elsewhere is a successful answer, not an error; it carries no descriptor,
        // and fd closes on return.
        if (errno == EWOULDBLOCK)
            return InstanceLock(UniqueFd {}, Outcome::InUse);
        return make_error(std::string("잠금 파일을 잠글 수 없습니다: ") + std::strerror(errno));
    }
    return InstanceLock(std::move(fd), Outcome::Held);
}

}
