#include "git_report/repository_locks.h"

#include <map>

namespace orvane::git_report {

std::shared_ptr<std::mutex> repository_lock(std::string const& cache_folder)
{
    // The map's own lock is held only to find or add the entry, never while git runs.
    static std::mutex map_lock;
    static std::map<std::string, std::shared_ptr<std::mutex>> locks;
    std::lock_guard guard(map_lock);
    auto& lock = locks[cache_folder];
    if (!lock)
        lock = std::make_shared<std::mutex>();
    return lock;
}

}
