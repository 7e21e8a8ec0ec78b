#include "git_report/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <future>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/unique_fd.h"

extern char** environ;

namespace orvane::git_report {

namespace {

using Clock = std::chrono::steady_clock;

// How soon the end of the program is noticed.
constexpr auto EXIT_POLL_INTERVAL = std::chrono::milliseconds(10);

std::vector<std::string> merged_environment(std::vector<std::pair<std::string, std::string>> const& changes)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        auto name = variable.substr(0, variable.find('='));
        bool replaced = std::any_of(changes.begin(), changes.end(), [&](auto const& change) { return change.first == name; });
        if (!replaced)
            merged.emplace_back(variable);
    }
    for (auto const& [name, value] : changes)
        merged.push_back(name + "=" + value);
    return merged;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads one pipe to its end, or until stop_signal becomes readable. A read error ends the
// reading and keeps the bytes read so far.
std::string read_pipe_to_end(UniqueFd pipe, int stop_signal)
{
    std::string bytes;
    char buffer[16384];
    while (true) {
        pollfd watched[2] = { { pipe.get(), POLLIN, 0 }, { stop_signal, POLLIN, 0 } };
        int ready = ::poll(watched, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (watched[1].revents & POLLIN))
            return bytes;
        ssize_t got = ::read(pipe.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

bool open_pipe(Pipe& pipe)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    pipe.read_end.reset(ends[0]);
    pipe.write_end.reset(ends[1]);
    return true;
}

// The spawn settings: null input, the two pipes, a new process group, default signal handling.
class SpawnSettings {
public:
    SpawnSettings(int output, int error)
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&m_actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&m_actions, error, STDERR_FILENO);
        posix_spawnattr_init(&m_attributes);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawnattr_setpgroup(&m_attributes, 0);
        // A parent that ignores SIGPIPE must not hand that on to git and its helpers.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        sigset_t unblocked;
        sigemptyset(&unblocked);
        posix_spawnattr_setsigmask(&m_attributes, &unblocked);
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSettings(SpawnSettings const&) = delete;
    SpawnSettings& operator=(SpawnSettings const&) = delete;

    posix_spawn_file_actions_t const* actions() const { return &m_actions; }
    posix_spawnattr_t const* attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

// The started program's process group. Ending it kills whatever is left in the group, reaps
// the leader and wakes the pipe readers; the destructor does so on every way out.
class ProcessGroup {
public:
    struct LeaderEnd {
        enum class Kind { Exited, TimedOut, WaitFailed };
        Kind kind;
        int value; // Exited: the wait status; WaitFailed: errno.
    };

    ProcessGroup(pid_t leader, int reader_stop)
        : m_leader(leader)
        , m_reader_stop(reader_stop)
    {
    }
    ~ProcessGroup() { end(); }
    ProcessGroup(ProcessGroup const&) = delete;
    ProcessGroup& operator=(ProcessGroup const&) = delete;

    LeaderEnd wait_until(Clock::time_point deadline)
    {
        while (true) {
            int status = 0;
            pid_t ended = ::waitpid(m_leader, &status, WNOHANG);
            if (ended == m_leader) {
                m_reaped = true;
                return { LeaderEnd::Kind::Exited, status };
            }
            if (ended < 0 && errno != EINTR)
                return { LeaderEnd::Kind::WaitFailed, errno };
            auto now = Clock::now();
            if (now >= deadline)
                return { LeaderEnd::Kind::TimedOut, 0 };
            std::this_thread::sleep_for(std::min<Clock::duration>(EXIT_POLL_INTERVAL, deadline - now));
        }
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        // The group keeps its id while any member lives, so this reaches only our own processes.
        ::kill(-m_leader, SIGKILL);
        while (!m_reaped && ::waitpid(m_leader, nullptr, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_reader_stop, &one, sizeof one);
    }

private:
    pid_t m_leader;
    int m_reader_stop;
    bool m_reaped { false };
    bool m_ended { false };
};

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}

ChildRun run_child(ChildCommand const& command)
{
    ChildRun run;
    UniqueFd reader_stop(::eventfd(0, EFD_CLOEXEC));
    Pipe output;
    Pipe error;
    if (!reader_stop.is_open() || !open_pipe(output) || !open_pipe(error)) {
        run.error_number = errno;
        return run;
    }

    auto arguments = command.arguments;
    auto environment = merged_environment(command.environment);
    auto argv = pointers_to(arguments);
    auto envp = pointers_to(environment);
    pid_t pid = 0;
    {
        SpawnSettings settings(output.write_end.get(), error.write_end.get());
        int failure = ::posix_spawnp(&pid, argv[0], settings.actions(), settings.attributes(), argv.data(), envp.data());
        if (failure != 0) {
            run.error_number = failure;
            return run;
        }
    }
    // Only the child may hold the write ends, or the readers would never see the end of input.
    output.write_end.reset();
    error.write_end.reset();

    // Declared before the group, so the group is ended (and the readers woken) before they join.
    std::future<std::string> output_reader;
    std::future<std::string> error_reader;
    ProcessGroup group(pid, reader_stop.get());
    output_reader = std::async(std::launch::async, read_pipe_to_end, std::move(output.read_end), reader_stop.get());
    error_reader = std::async(std::launch::async, read_pipe_to_end, std::move(error.read_end), reader_stop.get());

    auto deadline = Clock::now() + command.time_limit;
    auto leader = group.wait_until(deadline);
    bool drained = leader.kind == ProcessGroup::LeaderEnd::Kind::Exited
        && output_reader.wait_until(deadline) == std::future_status::ready
        && error_reader.wait_until(deadline) == std::future_status::ready;
    group.end();
    run.standard_output = output_reader.get();
    run.standard_error = error_reader.get();

    if (leader.kind == ProcessGroup::LeaderEnd::Kind::WaitFailed) {
        run.outcome = ChildRun::Outcome::WaitFailed;
        run.error_number = leader.value;
    } else if (!drained) {
        // Either the program itself or a helper holding its output outlived the limit.
        run.outcome = ChildRun::Outcome::TimedOut;
    } else {
        run.outcome = ChildRun::Outcome::Exited;
        run.exit_status = exit_code_of(leader.value);
    }
    return run;
}

}
