#pragma once

#include <string>

#include "host/app.h"
#include "host/result.h"
#include "stt/rt_state.h"

namespace orvane::stt {

// Blocking: runs on the pool. Starts the microphone and the realtime transcription session.
Result<Json> stt_rt_start(App& app, RtState& state, std::string const& api_key, std::string const& model);
Result<Json> stt_rt_stop(RtState& state);

}
