#pragma once

#include <string_view>

namespace orvane::git_report {

// True for an address git reaches over http, https, ssh or its own protocol: "scheme://host/..."
// or the scp-like "user@host:path". Refused: anything that git could read as an option, a
// local path, file://, remote helpers such as ext::, blanks and control characters.
bool is_allowed_remote_address(std::string_view address);

}
