#pragma once

#include "host/app.h"
#include "host/command.h"
#include "stt/rt_state.h"

namespace orvane {

// The program's own 30 commands. Answers false, having answered nothing, for any other name.
bool invoke_dispatcher(App& app, stt::RtState& state, CommandRequest request, Responder responder);

}
