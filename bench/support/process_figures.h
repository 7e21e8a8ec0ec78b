#pragma once

#include <chrono>
#include <fstream>
#include <string>

#include <sys/types.h>

namespace orvane::bench {

inline double monotonic_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One field of a process's memory summary, such as "Rss" or "Pss", in KiB; 0 once it has gone.
inline long smaps_rollup_kib(pid_t pid, std::string const& field)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

}
