#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/result.h"

namespace orvane {

inline constexpr char const* APP_IDENTIFIER = "com.lumora.orvanenote";

// The application's folders, named after its identifier.
struct AppPaths {
    std::filesystem::path data_dir;
    std::filesystem::path config_dir;
    std::filesystem::path local_data_dir;
};

using EnvLookup = std::function<char const*(char const*)>;

// Follows the XDG base-directory rules; fails only when neither the XDG variable nor HOME is usable.
Result<AppPaths> resolve_app_paths(EnvLookup const& getenv_fn);
Result<AppPaths> resolve_app_paths();

}
