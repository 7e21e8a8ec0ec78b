#pragma once

#include <string>

#include "host/app.h"
#include "host/result.h"

namespace orvane::git_report {

// Blocking: runs on the pool. Answers the array of commits.
Result<Json> git_report_commits(App& app, std::string const& url, std::string const& author_email,
    std::string const& since_iso, std::string const& until_iso);

}
