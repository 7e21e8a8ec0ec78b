/*
 * Works out the application's data and config folders from environment lookups, which come in as a
 * function so that a caller can supply its own values. Data is resolved before config and the
 * first failure is returned; local_data_dir is the same folder as data_dir.
 */
#include "host/paths.h"

#include <cstdlib>

namespace orvane {

namespace {

// With HOME=/home/u and no XDG_DATA_HOME, the data base is /home/u/.local/share; an empty or
// relative variable falls back the same way.
Result<std::filesystem::path> base_dir(EnvLookup const& getenv_fn, char const* variable, char const* fallback_below_home)
{
    // XDG says relative values are invalid and must be ignored.
    if (char const* value = getenv_fn(variable); value && *value == '/')
        return std::filesystem::path(value);
    char const* home = getenv_fn("HOME");
    if (!home || *home != '/')
        return make_error(std::string("neither ") + variable + " nor HOME is an absolute path");
    return std::filesystem::path(home) / fallback_below_home;
}

}

Result<AppPaths> resolve_app_paths(EnvLookup const& getenv_fn)
{
    auto data = base_dir(getenv_fn, "XDG_DATA_HOME", ".local/share");
    if (!data)
        return data.error();
    auto config = base_dir(getenv_fn, "XDG_CONFIG_HOME", ".config");
    if (!config)
        return config.error();
    AppPaths paths;
    paths.data_dir = *data / APP_IDENTIFIER;
    paths.config_dir = *config / APP_IDENTIFIER;
    paths.local_data_dir = paths.data_dir;
    return paths;
}

Result<AppPaths> resolve_app_paths()
{
    return resolve_app_paths([](char const* name) { return std::getenv(name); });
}

}
