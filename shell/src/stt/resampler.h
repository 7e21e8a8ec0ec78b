#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvane::stt {

// Linear interpolation from the device's rate to the target rate, carried across blocks so that
// consecutive blocks join without a seam.
struct ResamplerState {
    double ratio { 1.0 };
    // Where the next output sample lies between last (0.0) and the current input sample (1.0).
    double position { 0.0 };
    float last { 0.0f };
    bool has_last { false };
};

ResamplerState make_resampler(double device_rate, double target_rate);

// Sample conversions to [-1, 1]. Signed 16-bit divides by 32767, so -32768 lands just below -1.
inline float sample_to_float(float sample) { return sample; }
inline float sample_to_float(int16_t sample) { return static_cast<float>(sample) / 32767.0f; }
inline float sample_to_float(uint16_t sample) { return (static_cast<float>(sample) - 32768.0f) / 32768.0f; }

// One value per frame of interleaved samples: their sum divided by the channel count. A short
// trailing frame is divided by the full count too.
template<typename Sample>
std::vector<float> downmix_to_mono(std::span<Sample const> block, unsigned channels)
{
    std::vector<float> mono;
    mono.reserve((block.size() + channels - 1) / channels);
    for (size_t start = 0; start < block.size(); start += channels) {
        // Negative zero, so a frame of negative zeros stays negative zero.
        float sum = -0.0f;
        for (size_t index = start; index < block.size() && index < start + channels; ++index)
            sum += sample_to_float(block[index]);
        mono.push_back(sum / static_cast<float>(channels));
    }
    return mono;
}

// Clamps to [-1, 1] and scales to +-32767, truncating; not-a-number gives 0.
int16_t to_pcm16(float value);

void resample_into(ResamplerState& state, std::span<float const> mono, std::vector<int16_t>& out);

}
