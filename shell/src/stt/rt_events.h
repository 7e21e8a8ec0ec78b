#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/app.h"
#include "host/command.h"

// The "stt-rt" event: everything the speech path tells the page.
namespace orvane::stt {

inline constexpr char const* RT_EVENT = "stt-rt";

// The level form, sent every 100 ms: rms rounded half away from zero, voiced from the unrounded level.
Json level_event(double level);

// The page's form of one server event, or nothing for frames that are not JSON, of another type,
// or (for a delta) without a text.
std::optional<Json> rt_event_from_server(std::string_view frame);

// Emits the payload tagged with its session's number, so the page can tell a late event of an
// earlier session from one of the current session.
void emit_rt_event(App& app, uint64_t session, Json payload);

}
