// CPU time of the realtime speech path per second of audio: a 48 kHz stereo float microphone
// through the capture callback (down-mix, resampling, 16-bit conversion), then every 100 ms the
// speech gate and the append messages it asks for.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iostream>
#include <numbers>
#include <random>
#include <vector>

#include "stt/mic_capture.h"
#include "stt/session_messages.h"
#include "stt/speech_gate.h"
#include "support/median.h"

namespace {

using namespace orvane;
using namespace orvane::stt;
using orvane::bench::median;

// Synthesises one minute of audio once, then plays it through a new capture and a new speech gate
// in each run. start_mic_capture is given a fake backend, whose device stores the capture's data
// callback in CallbackGrab, and main calls that callback itself, block by block. No audio device
// or real-time wait is involved, and the callback's work falls on the thread whose CPU clock is
// read. After each tick's blocks the gate takes what the capture buffered, and the medians of the
// two parts are printed separately and as a sum.
constexpr unsigned DEVICE_RATE = 48000;
constexpr unsigned CHANNELS = 2;
constexpr int SECONDS = 60;
constexpr int RUNS = 5;
// 480 frames, or 10 ms; with two channels one callback gets 960 floats.
constexpr size_t BLOCK_FRAMES = DEVICE_RATE / 100;

// Hands the data callback to the benchmark instead of running a device.
struct CallbackGrab {
    InputDataCallback on_data;
};

class GrabStream final : public InputStream {
public:
    Result<void> start() override { return {}; }
};

class GrabDevice final : public InputDevice {
public:
    explicit GrabDevice(CallbackGrab& grab)
        : m_grab(grab)
    {
    }
    // Must agree with the interleaved stereo floats of speech_like_audio, because on_data gets
    // only a pointer and a count, with no format.
    Result<InputConfig> default_config() override { return InputConfig { CHANNELS, DEVICE_RATE, SampleFormat::F32 }; }
    Result<std::unique_ptr<InputStream>> build_stream(InputConfig const&, InputDataCallback on_data, InputErrorCallback) override
    {
        // The callback goes to the grab in main, so main can call it only once start_mic_capture
        // has come through here.
        m_grab.on_data = std::move(on_data);
        return std::unique_ptr<InputStream>(std::make_unique<GrabStream>());
    }

private:
    CallbackGrab& m_grab;
};

class GrabBackend final : public AudioBackend {
public:
    explicit GrabBackend(CallbackGrab& grab)
        : m_grab(grab)
    {
    }
    std::unique_ptr<InputDevice> default_input_device() override { return std::make_unique<GrabDevice>(m_grab); }

private:
    CallbackGrab& m_grab;
};

// Utterances of 1.5 s (a voiced tone with harmonics) between pauses of 1 s (faint noise).
std::vector<float> speech_like_audio()
{
    std::vector<float> samples(size_t(SECONDS) * DEVICE_RATE * CHANNELS);
    // The fixed seed gives the same noise at every start, so results of two builds can be
    // compared.
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.001f);
    for (size_t frame = 0; frame < samples.size() / CHANNELS; ++frame) {
        double time = double(frame) / DEVICE_RATE;
        // The period is 2.5 s: at 4.2 s the remainder is 1.7, a pause; at 5.5 s it is 0.5, voiced.
        // A minute holds 24 utterances.
        bool voiced = std::fmod(time, 2.5) < 1.5;
        double value = noise(random);
        // Harmonics at 180, 360, 540 and 720 Hz; their amplitudes add up to at most 0.625, which
        // stays well inside the range of -1 to 1.
        if (voiced)
            for (int harmonic = 1; harmonic <= 4; ++harmonic)
                value += 0.3 / harmonic * std::sin(2 * std::numbers::pi * 180 * harmonic * time);
        samples[frame * CHANNELS] = float(value);
        samples[frame * CHANNELS + 1] = float(value * 0.8);
    }
    return samples;
}

double thread_cpu_seconds()
{
    timespec now {};
    // Counts the calling thread alone: time spent waiting or in other threads does not show.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}

int main()
{
    auto audio = speech_like_audio();
    std::vector<double> capture_runs, gate_runs;
    size_t sent_bytes = 0;
    for (int run = 0; run < RUNS; ++run) {
        CallbackGrab grab;
        auto capture = start_mic_capture(std::make_shared<GrabBackend>(grab), PCM_RATE);
        if (!capture) {
            std::cerr << capture.error().message << std::endl;
            return 1;
        }
        SpeechGate gate;
        double capture_cpu = 0, gate_cpu = 0;
        // Reset for each run, so the printed size is that of the last run and not a sum over all
        // five.
        sent_bytes = 0;
        // The clock is read once per 100 ms tick, so reading it costs little beside the work.
        size_t tick_samples = 10 * BLOCK_FRAMES * CHANNELS;
        for (size_t tick_start = 0; tick_start < audio.size(); tick_start += tick_samples) {
            double started = thread_cpu_seconds();
            // A tick is 9600 floats and the audio 5,760,000, so 600 ticks fit exactly; the min
            // keeps the range valid if the constants change.
            size_t tick_end = std::min(tick_start + tick_samples, audio.size());
            for (size_t offset = tick_start; offset < tick_end; offset += BLOCK_FRAMES * CHANNELS)
                grab.on_data(audio.data() + offset, std::min(BLOCK_FRAMES * CHANNELS, tick_end - offset));
            double captured = thread_cpu_seconds();
            // Comes after the second clock reading, so emptying the buffer counts towards the
            // gate.
            auto tick = gate.tick(capture->buffer->take());
            if (tick.append)
                sent_bytes += audio_append_message(*tick.append).size();
            capture_cpu += captured - started;
            gate_cpu += thread_cpu_seconds() - captured;
        }
        // CPU seconds per second of audio: 0.06 s for the whole minute gives 0.001, printed as
        // 1000 us.
        capture_runs.push_back(capture_cpu / SECONDS);
        gate_runs.push_back(gate_cpu / SECONDS);
    }
    double capture_us = median(capture_runs) * 1e6;
    double gate_us = median(gate_runs) * 1e6;
    std::cout << "stt_capture_resample_cpu: " << std::lround(capture_us) << " us per audio second" << std::endl;
    std::cout << "stt_gate_and_messages_cpu: " << std::lround(gate_us) << " us per audio second" << std::endl;
    std::cout << "stt_capture_path_cpu: " << std::lround(capture_us + gate_us) << " us per audio second (real time is 1000000 us)" << std::endl;
    // An average over speech and pauses alike, rounded down by the integer division.
    std::cout << "stt_sent_text: " << sent_bytes / SECONDS << " bytes per audio second" << std::endl;
    return 0;
}
