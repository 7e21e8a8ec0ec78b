/*
 * Converts sample rates by linear interpolation and turns floats into 16-bit samples, keeping its
 * place in the caller's state between blocks.
 */
#include "stt/resampler.h"

#include <algorithm>
#include <cmath>

namespace orvane::stt {

ResamplerState make_resampler(double device_rate, double target_rate)
{
    return ResamplerState { .ratio = device_rate / target_rate };
}

int16_t to_pcm16(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int16_t>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
}

void resample_into(ResamplerState& state, std::span<float const> mono, std::vector<int16_t>& out)
{
    for (float current : mono) {
        if (!state.has_last) {
            state.last = current;
            state.has_last = true;
            continue;
        }
        // At 48000 to 24000 the ratio is 2.0: a sample goes out at position 0.0, then the next
        // interval starts at 1.0 and yields none.
        while (state.position < 1.0) {
            out.push_back(to_pcm16(state.last + static_cast<float>(state.position) * (current - state.last)));
            state.position += state.ratio;
        }
        state.position -= 1.0;
        state.last = current;
    }
}

}
