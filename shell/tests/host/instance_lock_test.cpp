#include <map>
#include <string>

#include <gtest/gtest.h>

#include "host/instance_lock.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace orvane::testing {

namespace {

std::map<std::string, std::string> browser_mode_in(TempFolder const& folder)
{
    return { { "ORVANE_BROWSER", "1" }, { "DISPLAY", "" }, { "WAYLAND_DISPLAY", "" }, { "HOME", folder.path().string() },
        { "XDG_CONFIG_HOME", (folder / "config").string() }, { "XDG_DATA_HOME", (folder / "data").string() },
        { "XDG_CACHE_HOME", (folder / "cache").string() } };
}

}

// Two copies on one data folder would both write its database and notes: the second one stops before
// touching either, says why, and a crash of the first frees the folder.
TEST(InstanceLock, SecondStartOnAFolderInUseStopsAndACrashFreesIt)
{
    ASSERT_TRUE(std::filesystem::exists(program_path())) << program_path() << " is not built";
    TempFolder folder;
    ChildProcess first(program_path(), browser_mode_in(folder));
    auto address = first.read_line(std::chrono::seconds(30));
    ASSERT_TRUE(address && address->starts_with("ORVANE_URL=")) << first.standard_error();

    ChildProcess second(program_path(), browser_mode_in(folder));
    EXPECT_FALSE(second.read_line(std::chrono::seconds(30)).has_value());
    EXPECT_EQ(second.wait(), 102);
    EXPECT_NE(second.standard_error().find("이미 실행 중인 프로그램이 같은 데이터 폴더를 쓰고 있어"), std::string::npos)
        << second.standard_error();

    first.stop(SIGKILL);
    first.wait();
    ChildProcess third(program_path(), browser_mode_in(folder));
    auto again = third.read_line(std::chrono::seconds(30));
    EXPECT_TRUE(again && again->starts_with("ORVANE_URL=")) << third.standard_error();
    third.stop();
    third.wait();
}

TEST(InstanceLock, IsHeldOncePerFolder)
{
    TempFolder folder;
    auto held = InstanceLock::acquire(folder / "data");
    ASSERT_TRUE(held) << held.error().message;
    EXPECT_EQ(held->outcome(), InstanceLock::Outcome::Held);
    // flock locks belong to the open file, so a second open in this process counts as another holder.
    auto again = InstanceLock::acquire(folder / "data");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->outcome(), InstanceLock::Outcome::InUse);
    auto other = InstanceLock::acquire(folder / "other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->outcome(), InstanceLock::Outcome::Held);
}

}
