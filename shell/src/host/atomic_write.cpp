/*
 * Replaces or creates a file by writing a part file in the same folder and moving it to the final
 * name. The path overloads open the parent folder and pass its descriptor to
 * write_file_atomically_at, where the work is done. Its order matters: the data is synced before
 * the hook sees the file, and the hook agrees before the rename makes it visible. Once the part
 * file is open, every failure removes it.
 */
#include "host/atomic_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/unique_fd.h"

namespace orvane {

namespace {

std::string system_message(int error) { return std::strerror(error); }

// Renames without ever replacing an existing target. File systems without RENAME_NOREPLACE get a
// hard link instead, which refuses an existing name just the same.
int rename_keeping_existing(int folder, char const* from, char const* to)
{
    // Answers 0 or the error number itself, not -1 with errno.
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return 0;
    // Only these two errors lead to the hard link; others, such as EEXIST for a taken name, are
    // final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::linkat(folder, from, folder, to, 0) != 0)
        return errno;
    ::unlinkat(folder, from, 0);
    return 0;
}

}

std::optional<AtomicWriteFailure> write_file_atomically(std::filesystem::path const& target, std::string_view bytes)
{
    return write_file_atomically(target, bytes, AtomicWriteOptions {});
}

std::optional<AtomicWriteFailure> write_file_atomically(std::filesystem::path const& target, std::string_view bytes, AtomicWriteOptions const& options)
{
    auto parent = target.parent_path();
    UniqueFd folder(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open())
        return AtomicWriteFailure { WriteStage::Create, system_message(errno), errno };
    return write_file_atomically_at(folder.get(), target.filename().string(), bytes, options);
}

std::optional<AtomicWriteFailure> write_file_atomically_at(int folder, std::string const& name, std::string_view bytes, AtomicWriteOptions const& options)
{
    // Only the file name of options.part is used, so the part file lies in the same folder, as a
    // rename within one file system needs. By default "a.txt" is written as "a.txt.part".
    std::string const part = options.part.empty() ? name + ".part" : options.part.filename().string();
    UniqueFd file(::openat(folder, part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, options.mode.value_or(0644)));
    if (!file.is_open())
        return AtomicWriteFailure { WriteStage::Create, system_message(errno), errno };
    int const fd = file.get();
    // The error number comes in as an argument because closing and unlinking may overwrite errno.
    auto fail = [&](WriteStage stage, int error) {
        file.reset();
        ::unlinkat(folder, part.c_str(), 0);
        return AtomicWriteFailure { stage, system_message(error), error };
    };
    // A left-over part file keeps its old mode through O_TRUNC.
    if (options.mode && ::fchmod(fd, *options.mode) != 0)
        return fail(WriteStage::Create, errno);
    size_t written = 0;
    // A write may take fewer bytes than asked: if 6 of 10 go out, the next round starts at offset
    // 6 with 4 left.
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(WriteStage::Write, errno);
        }
        // Without progress the loop would never end, so zero counts as an I/O error.
        if (n == 0)
            return fail(WriteStage::Write, EIO);
        written += static_cast<size_t>(n);
    }
    // Without this sync, a crash after the rename could leave the final name on incomplete data.
    if (::fsync(fd) != 0)
        return fail(WriteStage::Write, errno);
    if (options.before_rename) {
        struct stat status;
        if (::fstat(fd, &status) != 0)
            return fail(WriteStage::Write, errno);
        // The rename keeps the inode, so the inode number recorded here also identifies the final
        // file. A refusal carries code 0, as no system call failed.
        if (auto refused = options.before_rename(status)) {
            file.reset();
            ::unlinkat(folder, part.c_str(), 0);
            return AtomicWriteFailure { WriteStage::Rename, *refused, 0 };
        }
    }
    // Closing reports late write failures (a full disk over NFS), so its answer is checked here.
    if (::close(file.release()) != 0) {
        // The descriptor was released before the close, so its owner does not close it a second
        // time.
        int error = errno;
        ::unlinkat(folder, part.c_str(), 0);
        return AtomicWriteFailure { WriteStage::Write, system_message(error), error };
    }
    int rename_error = 0;
    if (options.existing == ExistingTarget::Keep)
        rename_error = rename_keeping_existing(folder, part.c_str(), name.c_str());
    else if (::renameat(folder, part.c_str(), folder, name.c_str()) != 0)
        rename_error = errno;
    if (rename_error != 0) {
        ::unlinkat(folder, part.c_str(), 0);
        return AtomicWriteFailure { WriteStage::Rename, system_message(rename_error), rename_error };
    }
    // Make the rename itself durable.
    ::fsync(folder);
    return std::nullopt;
}

}
