#pragma once

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

namespace orvane::testing {

// How long a reliability test runs: its everyday count of runs in the everyday test pass; in the
// long one, ORVANE_RELIABILITY_RUNS times per_long_run, the runs a test makes of one long-run unit
// (one kill, one disk filled, ten requests...). The seed comes from ORVANE_RELIABILITY_SEED, so a
// failing long run can be repeated exactly.
struct ReliabilityRuns {
    uint32_t seed;
    int runs;

    std::string describe() const { return "seed " + std::to_string(seed) + ", " + std::to_string(runs) + " runs"; }
};

inline ReliabilityRuns reliability_runs(int everyday, int per_long_run = 1)
{
    auto number = [](char const* name) -> long {
        char const* text = std::getenv(name);
        if (!text || !*text)
            return 0;
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        return *end == '\0' && value > 0 ? value : 0;
    };
    long const seed = number("ORVANE_RELIABILITY_SEED");
    long const long_runs = number("ORVANE_RELIABILITY_RUNS");
    return { static_cast<uint32_t>(seed ? seed : 24), static_cast<int>(long_runs ? long_runs * per_long_run : everyday) };
}

// The one figure a reliability test reports, as "name: value unit".
inline void print_figure(std::string const& name, long long value, std::string const& unit)
{
    std::cout << name << ": " << value << " " << unit << std::endl;
}

}
