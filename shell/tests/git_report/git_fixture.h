/*
 * Serves real git repositories to tests over the git protocol on the loopback address. commit()
 * records work in a working repository, publish() pushes it to the bare one the daemon serves, and
 * url() gives the address to read it from. Commits are therefore invisible to readers until
 * publish() runs. delete_branch() touches the served side only, so a later publish() brings the
 * branch back.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "git_report/child_process.h"
#include "support/eventually.h"
#include "support/loopback_socket.h"

extern char** environ;

namespace orvane::git_report::fixture {

namespace fs = std::filesystem;
using orvane::testing::connect_to;
using orvane::testing::listen_on_free_port;
using namespace std::chrono_literals;

// Only guards against a hang; no test depends on how fast anything happens.
inline constexpr auto HANG_GUARD = 30s;

// The fixture's own git never reads the machine's configuration.
inline std::vector<std::pair<std::string, std::string>> const FIXTURE_GIT_ENVIRONMENT {
    { "GIT_CONFIG_GLOBAL", "/dev/null" },
    { "GIT_CONFIG_NOSYSTEM", "1" },
};

// Runs a tool to its end and returns what it printed. A failure is recorded in the running test
// but doesn't stop it, so callers go on with whatever output there was. The failure message reads
// arguments[1], so pass at least two arguments.
inline std::string run_tool(std::vector<std::string> arguments, std::vector<std::pair<std::string, std::string>> environment = {})
{
    environment.insert(environment.end(), FIXTURE_GIT_ENVIRONMENT.begin(), FIXTURE_GIT_ENVIRONMENT.end());
    auto run = run_child({ arguments, environment, HANG_GUARD });
    EXPECT_EQ(run.outcome, ChildRun::Outcome::Exited) << arguments[1];
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    return run.standard_output;
}

struct CommitSpec {
    std::string subject;
    std::string author_email;
    std::string date; // ISO 8601 with offset, used as author and committer date
    // A spec without a branch means main, not the branch of the previous commit.
    std::string branch { "main" };
};

// Bare repositories below a folder, served by `git daemon` on 127.0.0.1 and filled through a
// working clone per repository.
class ServedRepositories {
public:
    // Returns once the daemon accepts connections, or with a recorded failure after HANG_GUARD, so
    // tests can use url() right away.
    explicit ServedRepositories(fs::path root)
        : m_root(std::move(root))
    {
        fs::create_directories(m_root / "served");
        // The daemon needs a port number up front; the system hands out a free one.
        listen_on_free_port(m_port);
        // --export-all serves repositories that lack git's export marker file, and --base-path
        // maps /app.git to served/app.git.
        std::vector<std::string> arguments { "git", "daemon", "--reuseaddr", "--export-all", "--log-destination=none",
            "--listen=127.0.0.1", "--port=" + std::to_string(m_port), "--base-path=" + (m_root / "served").string(),
            (m_root / "served").string() };
        // The pointers lead into arguments, which must stay unchanged until the spawn; the list
        // has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Group 0 puts the daemon in a new process group whose id is its own pid. The destructor
        // signals -m_daemon, which reaches the processes the daemon started as well, without
        // touching the test's own group.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        EXPECT_EQ(::posix_spawnp(&m_daemon, "git", nullptr, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
        EXPECT_TRUE(orvane::testing::eventually("git daemon to listen", [&] { return connect_to(m_port).is_open(); }, HANG_GUARD));
    }
    ~ServedRepositories()
    {
        ::kill(-m_daemon, SIGTERM);
        ::waitpid(m_daemon, nullptr, 0);
    }
    // A copy would signal and wait for the same daemon a second time.
    ServedRepositories(ServedRepositories const&) = delete;
    ServedRepositories& operator=(ServedRepositories const&) = delete;

    std::string url(std::string const& name) const { return "git://127.0.0.1:" + std::to_string(m_port) + "/" + name + ".git"; }

    void commit(std::string const& name, CommitSpec const& spec)
    {
        auto work = (m_root / "work" / name).string();
        if (!fs::exists(work)) {
            run_tool({ "git", "init", "-q", "-b", "main", work });
            m_current[name] = "main";
        }
        auto& branches = m_branches[name];
        if (spec.branch != m_current[name]) {
            // main exists from init on, even before it has a commit, so it must not be created
            // again. Another new branch starts at the tip of the current one: after three commits
            // on main, a first commit on "feature" has those three as ancestors.
            bool known = branches.count(spec.branch) || spec.branch == "main";
            if (known)
                run_tool({ "git", "-C", work, "switch", "-q", spec.branch });
            else
                run_tool({ "git", "-C", work, "switch", "-q", "-c", spec.branch });
            m_current[name] = spec.branch;
        }
        branches.insert(spec.branch);
        // --allow-empty makes a commit possible without any file, and the fixed dates make the log
        // order and time window predictable.
        run_tool({ "git", "-C", work, "commit", "-q", "--allow-empty", "-m", spec.subject },
            { { "GIT_AUTHOR_NAME", "Author" }, { "GIT_AUTHOR_EMAIL", spec.author_email }, { "GIT_AUTHOR_DATE", spec.date },
                { "GIT_COMMITTER_NAME", "Author" }, { "GIT_COMMITTER_EMAIL", spec.author_email },
                { "GIT_COMMITTER_DATE", spec.date } });
    }

    void publish(std::string const& name)
    {
        auto bare = (m_root / "served" / (name + ".git")).string();
        if (!fs::exists(bare))
            run_tool({ "git", "init", "-q", "--bare", bare });
        // --all pushes each local branch but removes none on the other side.
        run_tool({ "git", "-C", (m_root / "work" / name).string(), "push", "-q", "--force", "--all", bare });
    }

    void delete_branch(std::string const& name, std::string const& branch)
    {
        run_tool({ "git", "--git-dir", (m_root / "served" / (name + ".git")).string(), "branch", "-q", "-D", branch });
    }

private:
    fs::path m_root;
    uint16_t m_port { 0 };
    pid_t m_daemon { 0 };
    // Branches that have been committed to, by repository name; m_current holds the one checked
    // out in the working repository.
    std::map<std::string, std::set<std::string>> m_branches;
    std::map<std::string, std::string> m_current;
};

}
