#pragma once

#include <filesystem>

#include "host/result.h"
#include "host/unique_fd.h"

namespace orvane {

// Held while the program runs on a data folder, so a second start on the same folder stops before it
// touches the database or the notes. The kernel drops the lock with the process, so a crash never
// leaves the folder locked.
class InstanceLock {
public:
    enum class Outcome {
        Held,
        InUse,
    };

    // Creates the folder if needed and takes the lock without waiting. InUse when another process holds it;
    // an error when the lock file cannot be made at all.
    static Result<InstanceLock> acquire(std::filesystem::path const& folder);

    Outcome outcome() const { return m_outcome; }

private:
    InstanceLock(UniqueFd fd, Outcome outcome)
        : m_fd(std::move(fd))
        , m_outcome(outcome)
    {
    }

    UniqueFd m_fd;
    Outcome m_outcome;
};

inline constexpr char const* INSTANCE_LOCK_FILE = ".instance.lock";

}
