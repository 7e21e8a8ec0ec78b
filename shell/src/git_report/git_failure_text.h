#pragma once

#include <string>
#include <string_view>

namespace orvane::git_report {

// Turns the standard error of a failed git run into the advice the user sees: known causes by
// their words (any case), otherwise git's last non-blank line.
std::string git_failure_text(std::string_view standard_error);

}
