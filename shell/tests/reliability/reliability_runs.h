#pragma once

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

namespace orvane::testing {

// How long a reliability test runs: a few runs in the everyday test pass, as many as
// ORVANE_RELIABILITY_RUNS asks for in the long one. The seed comes from ORVANE_RELIABILITY_SEED,
// so a failing long run can be repeated exactly.
struct ReliabilityRuns {
    uint32_t seed;
    int runs;

    std::string describe() const { return "seed " + std::to_string(seed) + ", " + std::to_string(runs) + " runs"; }
};

inline ReliabilityRuns reliability_runs(int everyday_runs)
{
    auto number = [](char const* name, long fallback) {
        char const* text = std::getenv(name);
        if (!text || !*text)
            return fallback;
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        return *end == '\0' && value > 0 ? value : fallback;
    };
    return { static_cast<uint32_t>(number("ORVANE_RELIABILITY_SEED", 24)), static_cast<int>(number("ORVANE_RELIABILITY_RUNS", everyday_runs)) };
}

// The one figure a reliability test reports, as "name: value unit".
inline void print_figure(std::string const& name, long long value, std::string const& unit)
{
    std::cout << name << ": " << value << " " << unit << std::endl;
}

}
