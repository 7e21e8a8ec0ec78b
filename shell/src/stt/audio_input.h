#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/result.h"

// The microphone as the capture code sees it: a default input device with a default
// configuration, and streams that deliver interleaved blocks until released.
namespace orvane::stt {

enum class SampleFormat { I8, I16, I32, I64, U8, U16, U32, U64, F32, F64 };

std::string_view sample_format_name(SampleFormat format);
size_t sample_size(SampleFormat format);

struct InputConfig {
    unsigned channels { 1 };
    unsigned sample_rate { 48000 };
    SampleFormat format { SampleFormat::F32 };
};

// Called on the backend's own thread with count interleaved samples in the configured format.
using InputDataCallback = std::function<void(void const* samples, size_t count)>;
// Called when a running stream reports a problem; the stream keeps running.
using InputErrorCallback = std::function<void(std::string const& message)>;

// Releasing the stream stops it; no callback runs after the destructor has returned. A stream
// may outlive the device that built it.
class InputStream {
public:
    virtual ~InputStream() = default;
    virtual Result<void> start() = 0;
};

class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual Result<InputConfig> default_config() = 0;
    virtual Result<std::unique_ptr<InputStream>> build_stream(InputConfig const& config, InputDataCallback on_data, InputErrorCallback on_error) = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Null when the machine has no input device.
    virtual std::unique_ptr<InputDevice> default_input_device() = 0;
};

// The WAV file named by ORVANE_AUDIO_INPUT, played in real time, or else the system's default
// input through PortAudio.
std::shared_ptr<AudioBackend> audio_backend_from_environment();

}
