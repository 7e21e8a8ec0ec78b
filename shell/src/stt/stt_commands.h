#pragma once

#include <string>

#include "host/app.h"
#include "host/result.h"
#include "stt/rt_state.h"

namespace orvane::stt {

// Blocking: runs on the pool. Connects and configures the transcription session, opens the
// microphone and leaves the sender and receiver tasks running. Answers the session's number,
// which every "stt-rt" event of the session carries as "session".
Result<Json> stt_rt_start(App& app, RtState& state, std::string const& api_key, std::string const& model);

// Signals the running session to finish and empties the slot; no session is no error.
Result<Json> stt_rt_stop(RtState& state);

}
