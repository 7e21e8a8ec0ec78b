/*
 * Captures from the system's default input through PortAudio. The backend initialises the library
 * and picks the device, the device reports a configuration and opens a stream, and the stream
 * forwards the blocks PortAudio delivers to the caller's callback. Device and stream share one
 * library handle, so its initialisation is given back only after both are gone. The set-up and
 * tear-down calls run under one process-wide mutex, which the block callback itself does not take.
 */
#include "stt/portaudio_input.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

#include <portaudio.h>

namespace orvane::stt {

namespace {

constexpr int MAX_CHANNELS = 2;

// PortAudio's set-up calls are not thread-safe; a session that is closing may overlap the next one.
std::mutex& portaudio_mutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string portaudio_error(PaError error)
{
    return Pa_GetErrorText(error);
}

// PortAudio counts initialisations; each holder owns one and gives it back when released.
class PortAudioLibrary {
public:
    static std::shared_ptr<PortAudioLibrary> open()
    {
        std::lock_guard lock(portaudio_mutex());
        // A failed Pa_Initialize must not be paired with Pa_Terminate, so the object whose
        // destructor calls it is created only after success.
        if (PaError error = Pa_Initialize(); error != paNoError) {
            std::cerr << "[stt] PortAudio: " << portaudio_error(error) << std::endl;
            return nullptr;
        }
        return std::shared_ptr<PortAudioLibrary>(new PortAudioLibrary);
    }

    ~PortAudioLibrary()
    {
        // The mutex is not recursive, so the last handle must never be dropped by code that
        // already holds it.
        std::lock_guard lock(portaudio_mutex());
        Pa_Terminate();
    }

private:
    PortAudioLibrary() = default;
};

class PortAudioStream final : public InputStream {
public:
    PortAudioStream(std::shared_ptr<PortAudioLibrary> library, unsigned channels, InputDataCallback on_data, InputErrorCallback on_error)
        : m_library(std::move(library))
        , m_channels(channels)
        , m_on_data(std::move(on_data))
        , m_on_error(std::move(on_error))
    {
    }

    ~PortAudioStream() override
    {
        if (!m_stream)
            return;
        // The guard is local to this body and unlocks before m_library is destroyed; that may run
        // ~PortAudioLibrary, which takes the same mutex.
        std::lock_guard lock(portaudio_mutex());
        // Abort does not wait for pending buffers as Pa_StopStream would.
        Pa_AbortStream(m_stream);
        Pa_CloseStream(m_stream);
    }

    Result<void> open(PaDeviceIndex device, double latency, double sample_rate)
    {
        PaStreamParameters input {};
        input.device = device;
        input.channelCount = static_cast<int>(m_channels);
        input.sampleFormat = paFloat32;
        input.suggestedLatency = latency;
        std::lock_guard lock(portaudio_mutex());
        // PortAudio keeps this as the callback context, so the object must stay at one address
        // until the stream is closed; the null output parameters make it input-only.
        PaError error = Pa_OpenStream(&m_stream, &input, nullptr, sample_rate, paFramesPerBufferUnspecified, paNoFlag, &PortAudioStream::on_block, this);
        if (error != paNoError) {
            // Keeps the destructor from closing a stream that never opened.
            m_stream = nullptr;
            return make_error(portaudio_error(error));
        }
        return {};
    }

    Result<void> start() override
    {
        std::lock_guard lock(portaudio_mutex());
        if (PaError error = Pa_StartStream(m_stream); error != paNoError)
            return make_error(portaudio_error(error));
        return {};
    }

private:
    static int on_block(void const* input, void*, unsigned long frames, PaStreamCallbackTimeInfo const*, PaStreamCallbackFlags flags, void* context)
    {
        auto& self = *static_cast<PortAudioStream*>(context);
        if (flags & paInputOverflow)
            self.m_on_error("input overflow");
        // A frame holds one sample per channel: 512 stereo frames are passed on as 1024 samples.
        if (input)
            self.m_on_data(input, frames * self.m_channels);
        return paContinue;
    }

    std::shared_ptr<PortAudioLibrary> m_library;
    unsigned m_channels;
    InputDataCallback m_on_data;
    InputErrorCallback m_on_error;
    PaStream* m_stream { nullptr };
};

class PortAudioDevice final : public InputDevice {
public:
    PortAudioDevice(std::shared_ptr<PortAudioLibrary> library, PaDeviceIndex index)
        : m_library(std::move(library))
        , m_index(index)
    {
    }

    Result<InputConfig> default_config() override
    {
        auto const* info = device_info();
        if (!info)
            return make_error("no information on the default input device");
        if (info->maxInputChannels < 1)
            return make_error("the default input device has no input channels");
        // Eight input channels give min(8, 2) = 2, and a rate of 44100.0 is rounded to 44100.
        return InputConfig {
            .channels = static_cast<unsigned>(std::min(info->maxInputChannels, MAX_CHANNELS)),
            .sample_rate = static_cast<unsigned>(std::lround(info->defaultSampleRate)),
            .format = SampleFormat::F32,
        };
    }

    Result<std::unique_ptr<InputStream>> build_stream(InputConfig const& config, InputDataCallback on_data, InputErrorCallback on_error) override
    {
        auto const* info = device_info();
        if (!info)
            return make_error("no information on the default input device");
        if (config.format != SampleFormat::F32)
            return make_error("only 32-bit float samples are requested from PortAudio");
        auto stream = std::make_unique<PortAudioStream>(m_library, config.channels, std::move(on_data), std::move(on_error));
        if (auto opened = stream->open(m_index, info->defaultLowInputLatency, config.sample_rate); !opened)
            return opened.error();
        return std::unique_ptr<InputStream>(std::move(stream));
    }

private:
    // The returned record belongs to PortAudio and stays valid until Pa_Terminate, which m_library
    // holds off.
    PaDeviceInfo const* device_info()
    {
        std::lock_guard lock(portaudio_mutex());
        return Pa_GetDeviceInfo(m_index);
    }

    std::shared_ptr<PortAudioLibrary> m_library;
    PaDeviceIndex m_index;
};

}

// Gives null both when PortAudio cannot start and when there is no default input, so the caller
// cannot tell the two apart.
std::unique_ptr<InputDevice> PortAudioBackend::default_input_device()
{
    auto library = PortAudioLibrary::open();
    if (!library)
        return nullptr;
    PaDeviceIndex index;
    {
        std::lock_guard lock(portaudio_mutex());
        index = Pa_GetDefaultInputDevice();
    }
    if (index == paNoDevice)
        return nullptr;
    return std::make_unique<PortAudioDevice>(std::move(library), index);
}

}
