#pragma once

#include <string>

#include "host/result.h"
#include "host/command.h"

namespace orvane::media {

// There is no photo gallery on this platform.
Result<Json> save_gallery_image(std::string const& data_base64, std::string const& file_name);

}
