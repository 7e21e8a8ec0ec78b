#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include "git_report/child_process.h"
#include "git_report/git_failure_text.h"
#include "git_report/git_fixture.h"
#include "git_report/git_report.h"
#include "git_report/git_runner.h"
#include "support/eventually.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace orvane::git_report {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fixture::HANG_GUARD;

ChildRun run_shell(std::string const& script, std::chrono::milliseconds limit = HANG_GUARD)
{
    return run_child({ { "sh", "-c", script }, {}, limit });
}

// True once the process is gone (or only a zombie waiting for its new parent to reap it).
::testing::AssertionResult process_ends(std::string const& pid)
{
    return orvane::testing::eventually("process " + pid + " to end", [&] {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string fields;
        return !stat || !std::getline(stat, fields) || fields.find(") Z") != std::string::npos;
    }, HANG_GUARD);
}

// Accepts one connection and never says a word, like a remote that hangs.
class SilentServer {
public:
    SilentServer() { m_listener = orvane::testing::listen_on_free_port(m_port); }
    uint16_t port() const { return m_port; }

    // True when a client connected and later hung up.
    bool client_hung_up()
    {
        pollfd pending { m_listener.get(), POLLIN, 0 };
        if (::poll(&pending, 1, static_cast<int>(std::chrono::milliseconds(HANG_GUARD).count())) != 1)
            return false;
        UniqueFd connection(::accept(m_listener.get(), nullptr, nullptr));
        char buffer[4096];
        while (true) {
            pollfd readable { connection.get(), POLLIN, 0 };
            if (::poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(HANG_GUARD).count())) != 1)
                return false;
            ssize_t got = ::recv(connection.get(), buffer, sizeof buffer, 0);
            if (got <= 0)
                return true;
        }
    }

private:
    uint16_t m_port { 0 };
    UniqueFd m_listener;
};

}

TEST(ChildProcess, DrainsBothPipesWhileTheProgramRuns)
{
    // Far more than a pipe holds, on both outputs before the end.
    auto run = run_shell("head -c 300000 /dev/zero | tr '\\0' o; head -c 200000 /dev/zero | tr '\\0' e >&2; exit 3");
    EXPECT_EQ(run.outcome, ChildRun::Outcome::Exited);
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(run.standard_output, std::string(300000, 'o'));
    EXPECT_EQ(run.standard_error, std::string(200000, 'e'));
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchangedWithTheAddedEnvironment)
{
    auto run = run_child({ { "sh", "-c", "printf '%s|' \"$@\" \"$EXTRA\"", "sh", "; rm -rf x", "$HOME", "a b" },
        { { "EXTRA", "added" } }, HANG_GUARD });
    EXPECT_EQ(run.standard_output, "; rm -rf x|$HOME|a b|added|");
    EXPECT_EQ(run.exit_status, 0);
}

TEST(ChildProcess, TimeLimitKillsTheWholeProcessGroup)
{
    // A helper that keeps both pipes open would hang the readers if only the program were killed.
    // The limit leaves the shell time to start its helper even on a busy machine.
    auto run = run_shell("sleep 1000 & echo $!; wait", 1s);
    EXPECT_EQ(run.outcome, ChildRun::Outcome::TimedOut);
    auto helper = run.standard_output.substr(0, run.standard_output.find('\n'));
    ASSERT_FALSE(helper.empty());
    EXPECT_TRUE(process_ends(helper));

    // The program is gone, but its helper still holds the output: the limit still holds.
    auto orphaned = run_shell("sleep 1000 & echo $!", 1s);
    EXPECT_EQ(orphaned.outcome, ChildRun::Outcome::TimedOut);
    EXPECT_TRUE(process_ends(orphaned.standard_output.substr(0, orphaned.standard_output.find('\n'))));
}

TEST(GitRunner, MissingGitIsToldAsSuch)
{
    orvane::testing::TempFolder empty;
    orvane::testing::ScopedEnvironment path("PATH", empty.path().string());
    auto run = run_git({ "version" }, std::nullopt, HANG_GUARD);
    ASSERT_FALSE(run.has_value());
    EXPECT_EQ(run.error().message, "git이 설치되어 있지 않습니다. git 설치 후 다시 시도하세요.");
}

TEST(GitRunner, RunsWithoutPromptsAndWithBatchSsh)
{
    orvane::testing::TempFolder folder;
    auto bin = folder.path() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "git") << "#!/bin/sh\nprintf '%s|%s|%s|%s|%s' \"$GIT_TERMINAL_PROMPT\" \"$GIT_SSH_COMMAND\" \"$GIT_ALLOW_PROTOCOL\" \"$LC_ALL\" \"$*\"\n"
                                  "echo progress >&2\n";
    fs::permissions(bin / "git", fs::perms::owner_all);
    orvane::testing::ScopedEnvironment path("PATH", bin.string() + ":" + std::getenv("PATH"));

    auto run = run_git({ "log", "--all" }, fs::path("/repo cache"), HANG_GUARD);
    ASSERT_TRUE(run.has_value()) << run.error().message;
    EXPECT_EQ(*run, "0|ssh -oBatchMode=yes -oStrictHostKeyChecking=accept-new -oConnectTimeout=10|http:https:ssh:git|C|-C /repo cache log --all");
}

TEST(GitRunner, HangingRemoteIsKilledAtTheTimeLimit)
{
    orvane::testing::TempFolder folder;
    orvane::testing::ScopedEnvironment no_proxy("NO_PROXY", "127.0.0.1");
    SilentServer remote;
    GitTimeLimits limits;
    // Long enough for git and its helper to reach the remote even on a busy machine.
    limits.clone = 2s;
    auto url = "http://127.0.0.1:" + std::to_string(remote.port()) + "/app.git";

    auto report = collect_git_report(folder.path(), { url, "dev@example.com", "", "" }, limits);
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().message, "저장소 조회가 시간을 초과했습니다.");
    // git's HTTP helper, a process of its own, was killed with git.
    EXPECT_TRUE(remote.client_hung_up());
}

TEST(GitFailureText, ClassifiesStandardError)
{
    struct Case {
        char const* standard_error;
        char const* text;
    };
    Case const cases[] = {
        { "git@host: Permission denied (publickey).\nfatal: Could not read from remote repository.\n",
            "SSH 인증에 실패했습니다. 이 PC의 SSH 키가 저장소에 등록돼 있는지 확인하세요." },
        { "Host key verification failed.\n", "호스트 키 확인에 실패했습니다. 터미널에서 이 주소로 한 번 접속해 호스트 키를 승인하세요." },
        { "ssh: Could not resolve hostname nowhere: Name or service not known\n",
            "저장소 서버에 연결할 수 없습니다. 네트워크와 주소를 확인하세요." },
        { "FATAL: REPOSITORY NOT FOUND\n", "저장소를 찾을 수 없습니다. 주소를 확인하세요." },
        { "warning: one\r\n  fatal: two  \r\n\n", "fatal: two" },
        { "  \n\t\n", "git 명령이 실패했습니다." },
        { "", "git 명령이 실패했습니다." },
        { "bad \xFF byte\n", "bad \xEF\xBF\xBD byte" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.standard_error);
        EXPECT_EQ(git_failure_text(c.standard_error), c.text);
    }
}

}
