#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "host/assets/embedded_assets.h"
#include "host/command.h"
#include "host/result.h"

namespace orvane {

// The compiled-in "*.json" files below the folders, parsed, folder by folder and each in name order;
// fails on the first that is not JSON.
Result<std::vector<Json>> json_documents_below(std::span<EmbeddedFile const> files, std::initializer_list<std::string_view> folders);

// The list under key, or an empty one where the key is absent; throws when it is not a list.
std::vector<Json> json_list(Json const& object, char const* key);

}
