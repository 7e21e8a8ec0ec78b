#pragma once

#include <filesystem>
#include <string>

#include "stt/audio_input.h"

namespace orvane::stt {

struct WavAudio {
    InputConfig config;
    // The interleaved samples exactly as stored (little-endian, in config.format).
    std::string samples;
};

Result<WavAudio> read_wav_file(std::filesystem::path const& file);

// Plays a WAV file as if it were the microphone: 10 ms blocks in real time on a thread of its
// own, then nothing once the file has ended. A missing file is a machine without a microphone.
class WavFileBackend final : public AudioBackend {
public:
    explicit WavFileBackend(std::filesystem::path file)
        : m_file(std::move(file))
    {
    }

    std::unique_ptr<InputDevice> default_input_device() override;

private:
    std::filesystem::path m_file;
};

}
