/*
 * Translates the transcription service's JSON frames into the smaller events the application
 * emits, and builds the level event. A frame that is malformed or of an unlisted type gives
 * nothing, so the receiver can pass on whatever comes back. The session number is added only at
 * emission, which keeps the builders independent of it.
 */
#include "stt/rt_events.h"

#include <cmath>
#include <string>

#include "stt/speech_gate.h"

namespace orvane::stt {

namespace {

constexpr char const* ERROR_FALLBACK = "실시간 전사 오류";

std::string string_member(Json const& object, char const* key, std::string fallback = {})
{
    auto it = object.find(key);
    // A member of the wrong type counts as missing, so the conversion below only meets strings.
    if (it == object.end() || !it->is_string())
        return fallback;
    return it->get<std::string>();
}

}

Json level_event(double level)
{
    // The threshold sees the unrounded level, so the rounded rms does not settle voiced near the
    // limit.
    return { { "kind", "level" }, { "rms", std::llround(level) }, { "voiced", level >= VOICE_THRESHOLD } };
}

std::optional<Json> rt_event_from_server(std::string_view frame)
{
    // With exceptions off, bad JSON comes back as a discarded value.
    auto event = Json::parse(frame, nullptr, false);
    if (event.is_discarded() || !event.is_object())
        return std::nullopt;
    auto type = string_member(event, "type");
    auto item = string_member(event, "item_id");

    if (type == "error") {
        auto error = event.find("error");
        bool has_object = error != event.end() && error->is_object();
        return Json { { "kind", "error" }, { "message", has_object ? string_member(*error, "message", ERROR_FALLBACK) : ERROR_FALLBACK } };
    }
    if (type == "input_audio_buffer.committed")
        return Json { { "kind", "committed" }, { "item", item } };
    if (type == "input_audio_buffer.speech_started" || type == "input_audio_buffer.speech_stopped")
        return Json { { "kind", "speech" } };
    if (type == "conversation.item.input_audio_transcription.delta") {
        auto delta = event.find("delta");
        // Without text a delta is dropped, whereas a completed event still goes out with an empty
        // text.
        if (delta == event.end() || !delta->is_string())
            return std::nullopt;
        return Json { { "kind", "delta" }, { "item", item }, { "text", delta->get<std::string>() } };
    }
    if (type == "conversation.item.input_audio_transcription.completed")
        return Json { { "kind", "completed" }, { "item", item }, { "text", string_member(event, "transcript") } };
    return std::nullopt;
}

void emit_rt_event(App& app, uint64_t session, Json payload)
{
    payload["session"] = session;
    app.events().emit(RT_EVENT, payload);
}

}
