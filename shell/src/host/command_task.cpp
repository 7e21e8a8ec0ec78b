/*
 * Wraps a command's work so that exceptions are caught inside the closure, wherever the runtime
 * runs it. If the work answered before throwing, the responder drops the second answer.
 */
#include "host/command_task.h"

#include <exception>

namespace orvane {

void run_command_task(Runtime& runtime, Runs where, std::string name, Responder responder,
    std::function<void(Responder const&)> work)
{
    runtime.run(where, [name = std::move(name), responder = std::move(responder), work = std::move(work)] {
        try {
            work(responder);
        } catch (std::exception const& failure) {
            responder.error(failure.what());
        } catch (...) {
            responder.error("command " + name + " failed unexpectedly");
        }
    });
}

}
