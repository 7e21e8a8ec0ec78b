#pragma once

#include <string>

#include "host/app.h"
#include "host/result.h"

namespace orvane::update {

// Blocking: run on the pool.
Result<Json> update_check(App& app, std::string const& base);
Result<Json> update_install(App& app, std::string const& base);
// Restarts the program; answers only when that fails.
Result<Json> update_restart(App& app);

}
