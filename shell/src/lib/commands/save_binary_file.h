#pragma once

#include <string>

#include "host/command.h"
#include "host/result.h"

namespace orvane::commands {

// Writes the decoded bytes to the absolute path the user chose in the save dialog. The file is
// replaced whole or not at all: bad base64 or a failed write leaves an existing file as it was.
Result<Json> save_binary_file(std::string const& path, std::string const& data_base64);

}
