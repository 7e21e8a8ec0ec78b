/*
 * Plain paths and vault paths end in the same loop, the first relative to the working folder, the
 * second to a folder that VaultFileReader has opened. Bytes are appended, so callers pass an empty
 * string and drop it on failure, when it may hold part of the file.
 */
#include "vault/file_read.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "host/unique_fd.h"
#include "vault/vault_place.h"

namespace orvane::vault {

namespace {

int read_whole_file_at(int folder, char const* name, std::string& bytes, struct stat* status)
{
    // With O_NONBLOCK a FIFO without a writer opens at once and reads as empty.
    UniqueFd file(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.is_open())
        return errno;
    if (status && ::fstat(file.get(), status) != 0)
        return errno;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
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

int read_whole_file(std::filesystem::path const& file, std::string& bytes, struct stat* status)
{
    return read_whole_file_at(AT_FDCWD, file.c_str(), bytes, status);
}

int read_vault_file(std::filesystem::path const& root, std::filesystem::path const& target, std::string& bytes, struct stat* status)
{
    return VaultFileReader(root).read(target, bytes, status);
}

int VaultFileReader::read(std::filesystem::path const& target, std::string& bytes, struct stat* status)
{
    auto folder_path = target.parent_path();
    if (!m_place.folder.is_open() || folder_path != m_folder_path) {
        // Forgotten before the attempt: if opening fails, the next read must open again instead of
        // taking m_place for the old folder.
        m_folder_path.clear();
        if (int error = open_vault_place(m_root, target, CreateFolders::No, m_place))
            return error;
        m_folder_path = std::move(folder_path);
    }
    return read_whole_file_at(m_place.folder.get(), target.filename().c_str(), bytes, status);
}

}
