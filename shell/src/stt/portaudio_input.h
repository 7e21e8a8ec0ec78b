#pragma once

#include "stt/audio_input.h"

namespace orvane::stt {

// The system's default input through PortAudio, at most two channels, as 32-bit float samples
// (PortAudio converts from whatever the device delivers).
class PortAudioBackend final : public AudioBackend {
public:
    std::unique_ptr<InputDevice> default_input_device() override;
};

}
