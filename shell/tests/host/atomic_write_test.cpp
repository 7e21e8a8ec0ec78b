/*
 * Checks two promises of write_file_atomically, which fills a part file and then moves it to the
 * target: an existing target can be kept, and a chosen mode holds.
 */
#include <cerrno>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/atomic_write.h"
#include "support/temp_app.h"

namespace orvane {
namespace {

using orvane::testing::read_file;
using orvane::testing::TempFolder;
using orvane::testing::write_file;

TEST(AtomicWrite, KeepNeverReplacesATargetThatAppeared)
{
    TempFolder folder;
    auto target = folder.path() / "0123456789abcdef.png";
    auto part = folder.path() / "0123456789abcdef.part";
    write_file(target, "first");
    auto failure = write_file_atomically(target, "second", AtomicWriteOptions { part, ExistingTarget::Keep, std::nullopt });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->stage, WriteStage::Rename);
    // With Keep the last step itself has to fail when the target exists, since a plain rename
    // would silently replace it.
    EXPECT_EQ(failure->code, EEXIST);
    EXPECT_EQ(read_file(target), "first");
    EXPECT_FALSE(std::filesystem::exists(part));
}

TEST(AtomicWrite, AChosenModeHoldsEvenOverALeftOverPartFile)
{
    TempFolder folder;
    auto target = folder.path() / "secret";
    // Opening a file applies the mode only when it creates the file, so this old part file could
    // pass its 0644 on to the target.
    write_file(folder.path() / "secret.part", "left over");
    ::chmod((folder.path() / "secret.part").c_str(), 0644);
    AtomicWriteOptions options;
    options.mode = 0600;
    ASSERT_FALSE(write_file_atomically(target, "key", options));
    struct stat status;
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(target), "key");
}

}
}
