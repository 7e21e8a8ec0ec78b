#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/command.h"
#include "host/result.h"

namespace orvane {

// A plugin command's JSON arguments, refused with the same text as the program's own commands.
Result<std::string> string_argument(CommandRequest const& request, std::string_view key, std::string_view command);
// Absent or null gives nothing; any other type is refused.
Result<std::optional<std::string>> optional_string_argument(CommandRequest const& request, std::string_view key, std::string_view command);

Error invalid_args_error(std::string_view key, std::string_view command, std::string_view reason);

}
