#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace orvane::git_report {

// The process-wide lock of one cache folder, made on first use and kept until the program
// ends. Whoever holds it is the only one running git in that folder.
std::shared_ptr<std::mutex> repository_lock(std::string const& cache_folder);

}
