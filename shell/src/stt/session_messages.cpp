/*
 * Builds the JSON texts of a transcription session: the configuration, then audio to append and
 * commits. The functions keep no state, so the order of the messages rests with the caller, which
 * sends the configuration before the sender task starts.
 */
#include "stt/session_messages.h"

#include "host/base64.h"
#include "stt/pcm_buffer.h"

namespace orvane::stt {

Json transcription_settings(std::string const& model)
{
    // Byte-exact prefixes: case counts, and a shorter name matches neither.
    if (model.starts_with("gpt-live-transcribe"))
        return { { "delay", "low" }, { "languages", Json::array({ "ko" }) }, { "model", model } };
    if (model.starts_with("gpt-transcribe"))
        return { { "languages", Json::array({ "ko" }) }, { "model", model } };
    // Any other model is named alone, with no language or delay.
    return { { "model", model } };
}

std::string session_update_message(std::string const& model)
{
    // Json objects keep their members in key order, which is the order the service is sent.
    Json input = {
        { "format", { { "rate", PCM_RATE }, { "type", "audio/pcm" } } },
        { "transcription", transcription_settings(model) },
        { "turn_detection", nullptr },
    };
    Json message = {
        { "session", { { "audio", { { "input", std::move(input) } } }, { "type", "transcription" } } },
        { "type", "session.update" },
    };
    return message.dump();
}

std::string audio_append_message(std::span<int16_t const> samples)
{
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t sample : samples) {
        // Shifting the unsigned value out by hand puts the low byte first whatever the host's byte
        // order: -2 becomes 0xFFFE and is sent as FE FF.
        auto value = static_cast<uint16_t>(sample);
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    }
    return Json { { "audio", encode_base64(bytes) }, { "type", "input_audio_buffer.append" } }.dump();
}

std::string audio_commit_message()
{
    return Json { { "type", "input_audio_buffer.commit" } }.dump();
}

}
