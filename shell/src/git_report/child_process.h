#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orvane::git_report {

struct ChildCommand {
    // The program first, looked up on PATH; every item is one argument, never read by a shell.
    std::vector<std::string> arguments;
    // Added to this process's environment, replacing variables of the same name.
    std::vector<std::pair<std::string, std::string>> environment;
    std::chrono::milliseconds time_limit;
};

struct ChildRun {
    enum class Outcome { Exited, TimedOut, StartFailed, WaitFailed };
    Outcome outcome { Outcome::StartFailed };
    int exit_status { -1 }; // Exited: the exit code, or -1 when a signal ended it.
    int error_number { 0 }; // StartFailed, WaitFailed: the system's errno.
    std::string standard_output;
    std::string standard_error;
};

// Runs one program in a process group of its own, standard input from the null device, both
// outputs drained by two reader threads while it runs. At the time limit the whole group is
// killed, so helpers the program started cannot keep a pipe open and hang a reader.
ChildRun run_child(ChildCommand const& command);

}
