#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orvane::testing {

// The program under test, built beside the test binary's build folder.
inline std::filesystem::path program_path()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "orvane-note";
}

// A child process with its standard output and error read through pipes.
class ChildProcess {
public:
    // Starts the program with this process's environment, changed by overrides (an empty value unsets).
    ChildProcess(std::filesystem::path const& program, std::map<std::string, std::string> const& overrides)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            std::string text = *entry;
            if (!overrides.contains(text.substr(0, text.find('='))))
                environment.push_back(text);
        }
        for (auto const& [name, value] : overrides) {
            if (!value.empty())
                environment.push_back(name + "=" + value);
        }
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::string path = program.string();
        char* argv[] = { path.data(), nullptr };
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        m_out = out[0];
        m_err = err[0];
    }

    ~ChildProcess()
    {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            wait();
        }
        if (m_out >= 0)
            close(m_out);
        if (m_err >= 0)
            close(m_err);
    }

    bool started() const { return m_pid > 0; }

    // Asks the program to end, as a user's stop request would; wait() then collects it.
    void stop(int signal = SIGTERM)
    {
        if (m_pid > 0 && !m_status)
            kill(m_pid, signal);
    }

    // The next line of standard output, or nothing when the output ends or the wait runs out.
    std::optional<std::string> read_line(std::chrono::seconds limit)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            if (auto end = m_stdout.find('\n'); end != std::string::npos) {
                auto line = m_stdout.substr(0, end);
                m_stdout.erase(0, end + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            pollfd ready { m_out, POLLIN, 0 };
            if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0 || !read_into(m_out, m_stdout))
                return std::nullopt;
        }
    }

    // Waits for the end; answers the exit status (128 + signal for a killed child). Reads standard
    // error to its end first, so a chatty child never blocks on a full pipe.
    int wait()
    {
        while (read_into(m_err, m_stderr)) { }
        if (!m_status) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return *m_status;
    }

    std::string const& standard_error() const { return m_stderr; }

private:
    static bool read_into(int fd, std::string& text)
    {
        char buffer[4096];
        auto count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        text.append(buffer, static_cast<size_t>(count));
        return true;
    }

    pid_t m_pid { -1 };
    int m_out { -1 };
    int m_err { -1 };
    std::string m_stdout;
    std::string m_stderr;
    std::optional<int> m_status;
};

}
