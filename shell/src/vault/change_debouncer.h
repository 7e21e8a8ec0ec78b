#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane::vault {

// Holds changed paths until each has been quiet for the debounce time. Ready paths are collected at
// ticks, so a burst of changes leaves as a few batches rather than one per path.
class ChangeDebouncer {
public:
    using Clock = std::chrono::steady_clock;

    ChangeDebouncer(Clock::duration quiet, Clock::duration tick);

    void note(std::string const& path, Clock::time_point when);

    // When the next batch may be ready; nothing while no path waits.
    std::optional<Clock::time_point> next_check() const;

    // The paths quiet since at least the debounce time, in path order, now removed.
    std::vector<std::string> take_ready(Clock::time_point now);

private:
    Clock::duration m_quiet;
    Clock::duration m_tick;
    std::map<std::string, Clock::time_point> m_last_change;
};

}
