#pragma once

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/mount.h>
#include <sys/resource.h>

namespace orvane::testing {

// A data folder that runs out of room: a small tmpfs where mounting is allowed (root), else a limit
// on the size of any one file (RLIMIT_FSIZE), whose writes fail with EFBIG once they pass it.
class SmallDisk {
public:
    static constexpr size_t SIZE = 2 * 1024 * 1024;

    explicit SmallDisk(std::filesystem::path const& folder)
        : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        m_mounted = ::mount("orvane-reliability", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=2m,mode=0755") == 0;
        if (!m_mounted) {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &m_saved_limit);
        }
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        else
            ::setrlimit(RLIMIT_FSIZE, &m_saved_limit);
    }

    bool is_tmpfs() const { return m_mounted; }

    // Leaves about free bytes of room: fills the tmpfs up to that, or limits every file to it.
    void leave_free(size_t free)
    {
        if (!m_mounted) {
            rlimit limit { free, m_saved_limit.rlim_max };
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return;
        }
        auto filler = m_folder / "filler";
        std::filesystem::remove(filler);
        std::ofstream out(filler, std::ios::binary);
        std::string block(4096, 'f');
        while (out.write(block.data(), block.size()) && out.flush()) { }
        out.close();
        std::filesystem::resize_file(filler, std::filesystem::file_size(filler) > free ? std::filesystem::file_size(filler) - free : 0);
    }
    void make_room() { leave_free(SIZE); }

private:
    std::filesystem::path m_folder;
    bool m_mounted { false };
    rlimit m_saved_limit {};
};

}
