#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "git_report/commit_log.h"
#include "host/app.h"
#include "host/result.h"

namespace orvane::git_report {

// Blocking: runs on the pool. Answers the array of commits.
Result<Json> git_report_commits(App& app, std::string const& url, std::string const& author_email,
    std::string const& since_iso, std::string const& until_iso);

struct GitReportRequest {
    std::string url;
    std::string author_email;
    std::string since;
    std::string until;
};

// How long each kind of git run may take before it is killed.
struct GitTimeLimits {
    std::chrono::milliseconds clone { std::chrono::seconds(180) };
    std::chrono::milliseconds fetch { std::chrono::seconds(60) };
    std::chrono::milliseconds log { std::chrono::seconds(30) };
    std::chrono::milliseconds branch { std::chrono::seconds(10) };
};

// Brings the bare cache of the repository up to date (clone on first use, fetch after) and lists
// the author's commits in the window, in git's log order, the first ones with their branches.
// Requests for one repository run one after the other.
Result<std::vector<GitCommit>> collect_git_report(std::filesystem::path const& data_dir,
    GitReportRequest const& request, GitTimeLimits const& limits = {});

}
