/*
 * Loads a shared object from a string of bytes and calls into it, using the SQLite library that
 * the test process already has mapped as a known good sample. The same bytes serve the success and
 * the missing-symbol failure, so those two differ only in the entry name. A last check makes sure
 * that the program's own window module is embedded as an ELF image.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "host/assets/embedded_assets.h"
#include "host/memory_module.h"

using namespace orvane;

namespace {

// The bytes of a real shared object: the SQLite library this test itself links.
std::string sqlite_library_bytes()
{
    // dladdr maps the address of a SQLite function back to the file it was loaded from, so no
    // library path has to be written here.
    Dl_info info {};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &info), 0);
    std::ifstream in(info.dli_fname, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(MemoryModule, LoadsASharedObjectFromBytes)
{
    auto entry = load_memory_module("sqlite.so", sqlite_library_bytes(), "sqlite3_libversion");
    ASSERT_TRUE(entry) << entry.error().message;
    auto* version = reinterpret_cast<char const* (*)()>(*entry);
    EXPECT_STREQ(version(), sqlite3_libversion());

    // The module's file is sealed: opened again through /proc for writing, it takes no bytes.
    int found = 0;
    // A memfd shows up here as a link to `/memfd:` plus its name and a suffix, hence the match on
    // the prefix only.
    for (auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        auto target = std::filesystem::read_symlink(entry.path(), error);
        if (error || target.string().rfind("/memfd:sqlite.so", 0) != 0)
            continue;
        found++;
        // Opening through /proc makes a new descriptor with write access, so EPERM comes from the
        // seal; a read-only descriptor would give EBADF instead.
        int writable = ::open(entry.path().c_str(), O_RDWR);
        ASSERT_GE(writable, 0) << std::strerror(errno);
        EXPECT_EQ(::write(writable, "x", 1), -1);
        EXPECT_EQ(errno, EPERM);
        ::close(writable);
    }
    EXPECT_GE(found, 1) << "no descriptor of the loaded module";
}

TEST(MemoryModule, FailuresNameTheModuleAndTheReason)
{
    struct Case {
        char const* name;
        std::string bytes;
        char const* entry;
        char const* message; // a regular expression
    };
    // Each case gets one step further: no bytes at all, bytes the dynamic loader rejects, then a
    // library that loads but lacks the entry.
    Case const cases[] = {
        { "absent.so", "", "entry", "^the module absent\\.so is not in this build$" },
        { "garbage.so", std::string(4096, 'x'), "entry", "^cannot load the module garbage\\.so: /proc/self/fd/[0-9]+: invalid ELF header$" },
        { "sqlite.so", sqlite_library_bytes(), "no_such_entry", "^cannot load the module sqlite\\.so: /proc/self/fd/[0-9]+: undefined symbol: no_such_entry$" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto entry = load_memory_module(test.name, test.bytes, test.entry);
        ASSERT_FALSE(entry);
        EXPECT_TRUE(std::regex_search(entry.error().message, std::regex(test.message))) << entry.error().message;
    }
}

// The program carries the window module it loads in window mode.
TEST(MemoryModule, TheWindowModuleIsCompiledIn)
{
    auto bytes = embedded_file("window_module.so");
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), "\177ELF");
}

}
