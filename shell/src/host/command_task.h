#pragma once

#include <functional>
#include <string>

#include "host/command.h"
#include "host/runtime.h"

namespace orvane {

// Runs one command's work where it belongs. An exception the work lets out becomes the command's
// error answer: nothing may escape into an executor, and the page's call must still settle.
void run_command_task(Runtime& runtime, Runs where, std::string name, Responder responder,
    std::function<void(Responder const&)> work);

}
