#pragma once

#include <string>

#include "host/app.h"
#include "host/result.h"

namespace orvane::netdiag {

// Blocking: runs on the pool. Answers the diagnosis report.
Result<Json> net_diagnose(App& app, std::string const& url);

}
