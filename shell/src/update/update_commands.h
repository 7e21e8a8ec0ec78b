#pragma once

#include <string>

#include "host/app.h"
#include "host/result.h"
#include "update/updater.h"

namespace orvane::update {

// Blocking: run on the pool.
Result<Json> update_check(App& app, std::string const& base);
Result<Json> update_install(App& app, std::string const& base);
// Restarts the program; answers only when that fails.
Result<Json> update_restart(App& app);

// The updater settings of this build: its public key, version and executable.
UpdaterConfig compiled_updater_config();

// The commands with their configuration given.
Result<Json> check_update(UpdaterConfig const& config, std::string const& base);
Result<Json> install_update(UpdaterConfig const& config, std::string const& base, EventHub& events);

}
