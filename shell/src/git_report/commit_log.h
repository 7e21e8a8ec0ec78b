#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/command.h"

namespace orvane::git_report {

// The log format each commit line is asked in: the five fields, separated by U+001F.
inline constexpr char const* LOG_FORMAT = "--pretty=format:%H%x1f%h%x1f%aI%x1f%ae%x1f%s";

struct GitCommit {
    std::string hash;
    std::string short_hash;
    std::string author_date;
    std::string author_email;
    std::string subject;
    std::vector<std::string> branches;
};

// The commits of git's log output whose author e-mail is author_email, ignoring ASCII case
// and surrounding blanks; lines that are not exactly five fields are skipped.
std::vector<GitCommit> parse_git_log(std::string_view output, std::string_view author_email);

// The non-blank lines of git's branch output, trimmed, in git's order.
std::vector<std::string> parse_branch_list(std::string_view output);

Json to_json(GitCommit const& commit);

}
