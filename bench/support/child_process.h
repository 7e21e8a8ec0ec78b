#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace orvane::bench {

struct PipedChild {
    pid_t pid { -1 };
    int stdout_fd { -1 }; // the reading end, for the caller to close
};

// Starts program with its standard output on a pipe; the variables are set in the child alone.
inline PipedChild start_piped(std::string const& program, std::vector<std::string> const& arguments,
    std::vector<std::pair<std::string, std::string>> const& environment = {})
{
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        for (auto const& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        throw std::runtime_error("fork failed");
    }
    return { pid, out[0] };
}

}
