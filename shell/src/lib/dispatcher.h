#pragma once

#include <string_view>

#include "host/app.h"
#include "host/command.h"
#include "stt/rt_state.h"

namespace orvane {

// The program's own 31 commands. Answers false, having answered nothing, for any other name.
// Synchronous commands run one at a time on the serial executor in arrival order; the six
// asynchronous ones run on the pool. Every call is answered once, except a successful restart.
bool invoke_dispatcher(App& app, stt::RtState& state, CommandRequest request, Responder responder);

// Whether name is one of the 31, matched whole and case-sensitively.
bool is_own_command(std::string_view name);

}
