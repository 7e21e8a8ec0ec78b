/*
 * Pins down how a repository address becomes a cache folder name: a readable piece, a dash and the
 * FNV-1a hash of the whole address in hex. The tests also fix where that folder and its unfinished
 * clone lie.
 */
#include <string>

#include <gtest/gtest.h>

#include "git_report/cache_folder.h"

namespace orvane::git_report {

TEST(CacheFolder, NameKeepsAReadablePartOfTheAddressAndItsHash)
{
    struct Case {
        std::string address;
        std::string readable;
    };
    // The readable piece comes from what follows the last slash, without its .git endings, keeping
    // at most 40 characters. Characters such as '%', '@', ':' and Hangul are dropped, so
    // a%2F..%2Fb becomes a2F..2Fb. If nothing is left, the name is "repo". An address without a
    // slash is used whole.
    Case const cases[] = {
        { "git@example.com:team/app.git", "app" },
        { "ssh://git@example.com:2222/team/app.git.git", "app" },
        { "ssh://git@example.com/team/", "repo" },
        { "git@example.com:팀/앱-저장소.git", "-" },
        { "git@example.com:team/노트notes.git", "notes" },
        { "git@example.com:team/" + std::string(50, 'a'), std::string(40, 'a') },
        { "git@example.com:team/..", ".." },
        { "git@example.com:team/.git", "repo" },
        { "git@example.com:team/a%2F..%2Fb", "a2F..2Fb" },
        { "git@example.com:app.git", "gitexample.comapp" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.address);
        // Sixteen hex digits and the terminating null; %016llx pads with zeros, so the hash part
        // has a fixed width.
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a_64(c.address)));
        EXPECT_EQ(cache_folder_name(c.address), c.readable + "-" + hash);
        // Whatever the address, the folder is one plain name right below the cache root.
        auto path = cache_folder_path("/data", c.address);
        EXPECT_EQ(path.parent_path(), std::filesystem::path("/data") / "git-report");
        EXPECT_EQ(path.lexically_normal(), path);
    }
}

TEST(CacheFolder, HashIsSixtyFourBitFnv1a)
{
    EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ULL);
    // Two spellings of one repository are two caches.
    EXPECT_NE(cache_folder_name("ssh://git@example.com/team/app.git"), cache_folder_name("git@example.com:team/app.git"));
    EXPECT_EQ(cache_folder_name("git@example.com:team/a.git").size(), std::string("a-").size() + 16);
}

TEST(CacheFolder, UnfinishedCloneIsASibling)
{
    EXPECT_EQ(unfinished_clone_path("/data/git-report/app-0011223344556677"),
        std::filesystem::path("/data/git-report/app-0011223344556677.tmp"));
}

}
