#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/command.h"

// The messages the shell sends to the realtime transcription service, as compact JSON text.
namespace orvane::stt {

// The transcription member of the session configuration, chosen by the model name's prefix.
Json transcription_settings(std::string const& model);

// The first message of a session: 16-bit PCM at 24 kHz, Korean, no server-side turn detection.
std::string session_update_message(std::string const& model);

// The samples as little-endian bytes in standard base64.
std::string audio_append_message(std::span<int16_t const> samples);

std::string audio_commit_message();

}
