/*
 * Keeps the last change time of each waiting path in one map, from which the next check is worked
 * out and the quiet paths are taken, so a new change to a path restarts its wait.
 */
#include "vault/change_debouncer.h"

namespace orvane::vault {

ChangeDebouncer::ChangeDebouncer(Clock::duration quiet, Clock::duration tick)
    : m_quiet(quiet)
    , m_tick(tick)
{
}

void ChangeDebouncer::note(std::string const& path, Clock::time_point when)
{
    m_last_change[path] = when;
}

std::optional<ChangeDebouncer::Clock::time_point> ChangeDebouncer::next_check() const
{
    if (m_last_change.empty())
        return std::nullopt;
    auto earliest = m_last_change.begin()->second;
    for (auto const& [path, when] : m_last_change)
        earliest = std::min(earliest, when);
    // Round up to the tick grid, so paths that become ready close together leave together.
    auto due = (earliest + m_quiet).time_since_epoch();
    // Integer division rounds down, so adding one less than a tick rounds up: with quiet 300 and
    // tick 100, a change at 1030 is due at 1330 and checked at 1400.
    auto ticks = (due + m_tick - Clock::duration(1)) / m_tick;
    return Clock::time_point(ticks * m_tick);
}

std::vector<std::string> ChangeDebouncer::take_ready(Clock::time_point now)
{
    std::vector<std::string> ready;
    for (auto it = m_last_change.begin(); it != m_last_change.end();) {
        if (now - it->second >= m_quiet) {
            ready.push_back(it->first);
            it = m_last_change.erase(it);
        } else {
            ++it;
        }
    }
    return ready;
}

}
