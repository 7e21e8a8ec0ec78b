#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace orvane::bench {

inline bool has_display()
{
    char const* display = std::getenv("DISPLAY");
    return display && *display;
}

// Runs this program again with `arguments` inside a virtual display of 1600 x 1000; returns only
// when that could not start.
inline void exec_under_virtual_display(std::vector<std::string> const& arguments)
{
    auto self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> command { "xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", self };
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp("xvfb-run", argv.data());
}

}
