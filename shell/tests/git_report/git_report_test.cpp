/*
 * Runs the git report from end to end: commits are made and published in a local git daemon,
 * collect_git_report reads them through a cache below the test's data folder, and the result is
 * compared as text lines. LoggingGit puts a wrapper script ahead of the real git on PATH, which
 * lets tests count the runs and see whether two overlapped. Both it and the fixture act on the
 * whole process, through its environment.
 */
#include <algorithm>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "git_report/cache_folder.h"
#include "git_report/git_fixture.h"
#include "git_report/git_report.h"
#include "host/app.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace orvane::git_report {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fixture::CommitSpec;
using fixture::ServedRepositories;

// One line per commit: subject, the e-mail and date as git printed them, the branches.
std::vector<std::string> render(std::vector<GitCommit> const& commits)
{
    std::vector<std::string> lines;
    for (auto const& commit : commits) {
        std::string branches;
        for (auto const& branch : commit.branches)
            branches += (branches.empty() ? "" : ",") + branch;
        // A commit whose branches were not looked up ends in "[]".
        lines.push_back(commit.subject + " <" + commit.author_email + "> " + commit.author_date + " [" + branches + "]");
    }
    return lines;
}

// The day of 2 March 2024 in Seoul, as the page asks for it.
GitReportRequest day_of(std::string url, std::string author_email)
{
    // Seoul is nine hours ahead of UTC, so its 2 March starts at 15:00Z on 1 March. A commit at
    // 09:00+09:00 on 2 March is 00:00Z and falls inside; one at 23:00+09:00 on 1 March is 14:00Z,
    // an hour too early.
    return { std::move(url), std::move(author_email), "2024-03-01T15:00:00.000Z", "2024-03-02T15:00:00.000Z" };
}

class GitReportTest : public ::testing::Test {
protected:
    // The reader's own git runs see none of the machine's git configuration either.
    orvane::testing::ScopedEnvironment m_no_global_config { "GIT_CONFIG_GLOBAL", "/dev/null" };
    orvane::testing::ScopedEnvironment m_no_system_config { "GIT_CONFIG_NOSYSTEM", "1" };
    // Declared before m_data and m_served, which lie below it. Destruction runs in reverse, so the
    // daemon has stopped before the folder goes.
    orvane::testing::TempFolder m_folder;
    fs::path m_data = m_folder.path() / "data";
    ServedRepositories m_served { m_folder.path() / "remote" };

    fs::path cache_of(std::string const& url) const { return cache_folder_path(m_data, url); }
};

// A `git` ahead of the real one on PATH that logs each run and notes when two runs overlap.
class LoggingGit {
public:
    explicit LoggingGit(fs::path const& folder)
        : m_log(folder / "git-runs.log")
    {
        // The real git has to be found before PATH changes; afterwards the lookup would give the
        // wrapper, which would then call itself without end.
        auto real_git = run_child({ { "sh", "-c", "command -v git" }, {}, fixture::HANG_GUARD }).standard_output;
        real_git.erase(real_git.find_last_not_of('\n') + 1);
        fs::create_directories(folder / "bin");
        auto wrapper = folder / "bin" / "git";
        // Each run logs its arguments on one line, then tries to make the folder "running". mkdir
        // succeeds for one process at a time, so a second run that starts meanwhile logs OVERLAP.
        // The sleep widens the window in which that would show. The exit status is saved before
        // rmdir, which would otherwise replace it, so callers see git's own result.
        std::ofstream(wrapper) << "#!/bin/sh\n"
                               << "echo \"$*\" >> '" << m_log.string() << "'\n"
                               << "mkdir '" << (folder / "running").string() << "' 2>/dev/null || echo OVERLAP >> '"
                               << m_log.string() << "'\n"
                               << "sleep 0.1\n"
                               << "'" << real_git << "' \"$@\"; status=$?\n"
                               << "rmdir '" << (folder / "running").string() << "' 2>/dev/null\n"
                               << "exit $status\n";
        // Without the execute bit the PATH lookup would pass over the wrapper.
        fs::permissions(wrapper, fs::perms::owner_all);
        // Done last, when the script is complete. The old PATH stays behind the new folder, since
        // the script itself needs mkdir, sleep and rmdir from it.
        m_path.emplace("PATH", (folder / "bin").string() + ":" + std::getenv("PATH"));
    }

    // Gives the log lines in the order written: arguments of a run, or OVERLAP. If git has not run
    // there is no file, and the list is empty.
    std::vector<std::string> runs() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    fs::path m_log;
    // Optional because the new PATH value is known only inside the constructor body.
    std::optional<orvane::testing::ScopedEnvironment> m_path;
};

// Counts lines that contain word anywhere, so the word has to be distinctive; " fetch --prune"
// carries its leading space for that.
size_t count_runs(std::vector<std::string> const& runs, std::string const& word)
{
    return std::count_if(runs.begin(), runs.end(), [&](auto const& run) { return run.find(word) != std::string::npos; });
}

}

TEST_F(GitReportTest, ListsTheAuthorsCommitsOfTheWindowWithTheirBranches)
{
    m_served.commit("app", { "the day before", "dev@example.com", "2024-03-01T23:00:00+09:00" });
    m_served.commit("app", { "morning work", "Dev@Example.COM", "2024-03-02T09:00:00+09:00" });
    m_served.commit("app", { "someone else", "other@example.com", "2024-03-02T10:00:00+09:00" });
    // "feature" branches off main here, after "morning work", which is why that commit is expected
    // on both branches while this one is on feature alone.
    m_served.commit("app", { "기능 추가", "dev@example.com", "2024-03-02T11:00:00+09:00", "feature" });
    // Back on main, and at 00:00Z on 3 March, nine hours past the end of the window.
    m_served.commit("app", { "the day after", "dev@example.com", "2024-03-03T09:00:00+09:00", "main" });
    m_served.publish("app");

    // Case and surrounding blanks, the ideographic space among them, must not matter for the
    // author, yet the result shows the addresses as committed.
    auto commits = collect_git_report(m_data, day_of(m_served.url("app"), " dev@EXAMPLE.com\xE3\x80\x80"));
    ASSERT_TRUE(commits.has_value()) << commits.error().message;
    // Newest first, and the branch names of a commit in alphabetical order.
    EXPECT_EQ(render(*commits), (std::vector<std::string> {
                                    "기능 추가 <dev@example.com> 2024-03-02T11:00:00+09:00 [feature]",
                                    "morning work <Dev@Example.COM> 2024-03-02T09:00:00+09:00 [feature,main]",
                                }));
    auto const& first = commits->front();
    EXPECT_EQ(first.hash.size(), 40u);
    EXPECT_TRUE(first.hash.starts_with(first.short_hash));
    EXPECT_EQ(to_json(first).dump(), Json({ { "hash", first.hash }, { "shortHash", first.short_hash },
                                              { "authorDate", "2024-03-02T11:00:00+09:00" }, { "authorEmail", "dev@example.com" },
                                              { "subject", "기능 추가" }, { "branches", Json::array({ "feature" }) } })
                                         .dump());

    // No matching commit is a success with an empty list, not an error.
    auto nobody = collect_git_report(m_data, day_of(m_served.url("app"), "nobody@example.com"));
    ASSERT_TRUE(nobody.has_value());
    EXPECT_TRUE(nobody->empty());
}

TEST_F(GitReportTest, CacheIsClonedOnceThenFetchedAndRebuiltWhenRemoved)
{
    auto url = m_served.url("notes");
    m_served.commit("notes", { "first", "dev@example.com", "2024-03-02T09:00:00+09:00" });
    m_served.commit("notes", { "side", "dev@example.com", "2024-03-02T09:30:00+09:00", "side" });
    m_served.publish("notes");
    // Left over from a clone that was cut short.
    fs::create_directories(unfinished_clone_path(cache_of(url)) / "objects");

    auto first = collect_git_report(m_data, day_of(url, "dev@example.com"));
    ASSERT_TRUE(first.has_value()) << first.error().message;
    // One commit on main and one on side, so the clone brought in both branches.
    EXPECT_EQ(render(*first).size(), 2u);
    EXPECT_TRUE(fs::exists(cache_of(url) / "HEAD"));
    EXPECT_FALSE(fs::exists(unfinished_clone_path(cache_of(url))));
    EXPECT_EQ(cache_of(url).parent_path(), m_data / "git-report");

    m_served.commit("notes", { "second", "dev@example.com", "2024-03-02T10:00:00+09:00", "main" });
    m_served.publish("notes");
    // This has to follow publish(), which would push the side branch again from the working
    // repository.
    m_served.delete_branch("notes", "side");
    auto fetched = collect_git_report(m_data, day_of(url, "dev@example.com"));
    ASSERT_TRUE(fetched.has_value()) << fetched.error().message;
    // "side" was reachable from its own branch only. Its absence shows that the fetch dropped the
    // deleted branch from the cache instead of keeping a stale copy.
    EXPECT_EQ(render(*fetched), (std::vector<std::string> {
                                    "second <dev@example.com> 2024-03-02T10:00:00+09:00 [main]",
                                    "first <dev@example.com> 2024-03-02T09:00:00+09:00 [main]",
                                }));

    fs::remove_all(cache_of(url));
    auto recloned = collect_git_report(m_data, day_of(url, "dev@example.com"));
    ASSERT_TRUE(recloned.has_value()) << recloned.error().message;
    EXPECT_EQ(render(*recloned), render(*fetched));

    // A cache folder without HEAD is no clone; it is replaced, not left to fail every time.
    fs::remove_all(cache_of(url));
    fs::create_directories(cache_of(url) / "refs");
    auto replaced = collect_git_report(m_data, day_of(url, "dev@example.com"));
    ASSERT_TRUE(replaced.has_value()) << replaced.error().message;
    EXPECT_EQ(render(*replaced), render(*fetched));
}

TEST_F(GitReportTest, OnlyTheFirstFiftyCommitsGetTheirBranchesLookedUp)
{
    for (int minute = 0; minute < 60; ++minute) {
        char date[32];
        // One commit a minute from 09:00 to 09:59 gives the sixty commits distinct dates and so a
        // fixed order.
        std::snprintf(date, sizeof date, "2024-03-02T09:%02d:00+09:00", minute);
        m_served.commit("busy", { "change " + std::to_string(minute), "dev@example.com", date });
    }
    m_served.publish("busy");

    auto commits = collect_git_report(m_data, day_of(m_served.url("busy"), "dev@example.com"));
    ASSERT_TRUE(commits.has_value()) << commits.error().message;
    ASSERT_EQ(commits->size(), 60u);
    for (size_t i = 0; i < commits->size(); ++i) {
        SCOPED_TRACE(i);
        // Newest first: index 0 is "change 59" and index 49 is "change 10", the last with
        // branches. From index 50, "change 9", the commits are still listed but their branches
        // stay empty.
        EXPECT_EQ((*commits)[i].subject, "change " + std::to_string(59 - i));
        EXPECT_EQ((*commits)[i].branches, i < 50 ? std::vector<std::string> { "main" } : std::vector<std::string> {});
    }
}

TEST_F(GitReportTest, ConcurrentReportsOnOneRepositoryNeverRunGitAtOnce)
{
    m_served.commit("shared", { "work", "dev@example.com", "2024-03-02T09:00:00+09:00" });
    m_served.publish("shared");
    // Made after the commits are published, so the fixture's own git runs don't appear in the log.
    // The daemon was started with the earlier PATH and doesn't use the wrapper.
    LoggingGit git(m_folder.path() / "logging");

    // The same address with other blanks around it is the same repository and the same cache.
    auto one = std::async(std::launch::async, [&] { return collect_git_report(m_data, day_of(m_served.url("shared"), "dev@example.com")); });
    auto two = std::async(std::launch::async, [&] { return collect_git_report(m_data, day_of("  " + m_served.url("shared") + "\n", "dev@example.com")); });
    auto first = one.get();
    auto second = two.get();
    ASSERT_TRUE(first.has_value()) << first.error().message;
    ASSERT_TRUE(second.has_value()) << second.error().message;
    EXPECT_EQ(render(*first), render(*second));
    EXPECT_EQ(render(*first).size(), 1u);

    auto runs = git.runs();
    // Either thread may come first, so the test checks totals and not which of the two cloned.
    EXPECT_EQ(count_runs(runs, "OVERLAP"), 0u);
    // The one that waited found the finished clone and fetched into it.
    EXPECT_EQ(count_runs(runs, "clone --bare"), 1u);
    EXPECT_EQ(count_runs(runs, " fetch --prune"), 1u);
}

TEST_F(GitReportTest, HostileAddressesAreRefusedBeforeAnyGitRun)
{
    // In place before the calls, so its empty log at the end shows that git was not started for
    // any of these addresses.
    LoggingGit git(m_folder.path() / "logging");
    // git would take an address with a leading dash for an option, and ssh would do the same with
    // such a host. ext:: makes git run a command, and fd:: uses an open descriptor. Others are
    // local paths, schemes outside the accepted spelling, or hold a blank or newline. "
    // --upload-pack" shows that a blank in front must not hide the dash.
    char const* const hostile[] = {
        "",
        "   ",
        "-oProxyCommand=touch pwned",
        " --upload-pack=touch pwned",
        "ext::sh -c touch% pwned",
        "ext::touch",
        "fd::3",
        "file:///etc",
        "/srv/repositories/app.git",
        "../app.git",
        "app.git",
        "ssh://-oProxyCommand=x/app.git",
        "ssh://git@-oProxyCommand=x/app.git",
        "git@-oProxyCommand=x:app.git",
        "-:app.git",
        "HTTPS://example.com/app.git",
        "git+ssh://example.com/app.git",
        "https://example.com/a b.git",
        "git@example.com:app.git\n--upload-pack=x",
    };
    for (auto address : hostile) {
        SCOPED_TRACE(address);
        auto refused = collect_git_report(m_data, day_of(address, "dev@example.com"));
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().message, "저장소 주소가 올바르지 않습니다.");
    }
    // The address is well formed here, so the author is what gets refused; the checks below cover
    // this call too.
    auto no_author = collect_git_report(m_data, day_of(m_served.url("any"), " \t"));
    ASSERT_FALSE(no_author.has_value());
    EXPECT_EQ(no_author.error().message, "작성자 이메일이 설정되지 않았습니다.");

    EXPECT_TRUE(git.runs().empty());
    // A refusal leaves no trace on disk either, not even the parent folder of the caches.
    EXPECT_FALSE(fs::exists(m_data / "git-report"));
}

TEST_F(GitReportTest, GitFailuresComeBackAsTheirAdvice)
{
    // The daemon is up but has no such repository, so the failure comes from git itself.
    auto missing = collect_git_report(m_data, day_of(m_served.url("never-made"), "dev@example.com"));
    ASSERT_FALSE(missing.has_value());
    // git's own last line when it names no cause the advice knows.
    EXPECT_NE(missing.error().message.find("never-made.git"), std::string::npos) << missing.error().message;
    // A failed clone must not leave a cache folder that a later report would take for a finished
    // one.
    EXPECT_FALSE(fs::exists(cache_of(m_served.url("never-made"))));

    // Used just to obtain a port number; the test relies on nothing listening there by the time
    // git connects.
    uint16_t closed_port = 0;
    orvane::testing::listen_on_free_port(closed_port);
    auto refused = collect_git_report(m_data, day_of("git://127.0.0.1:" + std::to_string(closed_port) + "/x.git", "dev@example.com"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "저장소 서버에 연결할 수 없습니다. 네트워크와 주소를 확인하세요.");
}

TEST_F(GitReportTest, CommandAnswersTheCommitsAsJson)
{
    m_served.commit("web", { "work", "dev@example.com", "2024-03-02T09:00:00+09:00" });
    m_served.publish("web");
    // The App's paths lie in the test's folder, so the command keeps its cache there.
    App app(m_folder.app_paths());

    // The same Seoul day as day_of(), passed as separate values the way the command takes them.
    auto answer = git_report_commits(app, m_served.url("web"), "dev@example.com", "2024-03-01T15:00:00.000Z", "2024-03-02T15:00:00.000Z");
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    ASSERT_TRUE(answer->is_array());
    ASSERT_EQ(answer->size(), 1u);
    EXPECT_EQ((*answer)[0]["subject"], "work");
    EXPECT_EQ((*answer)[0]["branches"], Json::array({ "main" }));

    // The time window is empty as well, yet the complaint about the address is the one that comes
    // back.
    auto refused = git_report_commits(app, "-x", "dev@example.com", "", "");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "저장소 주소가 올바르지 않습니다.");
}

}
