/*
 * Checks the path from device audio to 16-bit mono at 24 kHz: mixing frames down, resampling by
 * linear interpolation, and converting to int16. A ResamplerState carries the read position
 * between blocks, so a stream keeps one state and passes its blocks in order. Short blocks pin the
 * arithmetic; one-second tones check that block cuts leave no trace.
 */
#include <cmath>
#include <numbers>
#include <random>

#include <gtest/gtest.h>

#include "stt/pcm_buffer.h"
#include "stt/resampler.h"

namespace orvane::stt {
namespace {

std::vector<int16_t> resample(ResamplerState& state, std::vector<float> const& mono)
{
    std::vector<int16_t> out;
    resample_into(state, mono, out);
    return out;
}

TEST(Resampler, FirstBlockAtCommonDeviceRates)
{
    // The read step is the device rate over 24000. At 44.1 kHz it is 1.8375, so the second output
    // is 0.18375 * 32767 = 6020.9, cut to 6020. The fourth read, at 5.5125, lies past the last
    // index, 5; the state keeps the remainder, 0.5125.
    struct Case {
        double device_rate;
        std::vector<int16_t> output;
        double position;
    } const cases[] = {
        { 48000, { 0, 6553, 13106 }, 1.0 },
        { 44100, { 0, 6020, 12041 }, 0.5125 },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.device_rate);
        auto state = make_resampler(test.device_rate, PCM_RATE);
        EXPECT_EQ(resample(state, { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }), test.output);
        EXPECT_NEAR(state.position, test.position, 1e-9);
    }
    // At 48 kHz the position ends on 1.0, so the next block's first value yields nothing.
    auto state = make_resampler(48000, PCM_RATE);
    (void)resample(state, { 0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f });
    EXPECT_TRUE(resample(state, { 0.6f }).empty());
}

TEST(Resampler, ConversionToSixteenBits)
{
    // Values are clamped to -1..1, scaled by 32767 and cut toward zero, so 0.5 gives 16383. NaN
    // becomes silence instead of reaching the integer cast.
    struct Case {
        float value;
        int16_t pcm;
    } const cases[] = {
        { 1.0f, 32767 }, { -1.0f, -32767 }, { 1.5f, 32767 }, { -2.0f, -32767 }, { 0.5f, 16383 }, { -0.5f, -16383 },
        { 0.0f, 0 }, { std::nanf(""), 0 },
        { sample_to_float(int16_t { -32768 }), -32767 }, { sample_to_float(int16_t { 32767 }), 32767 },
        { sample_to_float(uint16_t { 32768 }), 0 }, { sample_to_float(uint16_t { 0 }), -32767 },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(to_pcm16(test.value), test.pcm);
    }
}

TEST(Resampler, DownmixDividesEveryFrameByTheChannelCount)
{
    // The last frame lacks its second value but is still divided by 2: 0.6 gives 0.3.
    std::vector<float> stereo { 0.2f, 0.4f, 0.6f };
    EXPECT_EQ(downmix_to_mono(std::span<float const>(stereo), 2), (std::vector<float> { 0.3f, 0.3f }));
    std::vector<int16_t> pcm { 32767, -32767, 32767, 32767 };
    EXPECT_EQ(downmix_to_mono(std::span<int16_t const>(pcm), 2), (std::vector<float> { 0.0f, 1.0f }));
    // A sum started at 0.0 would lose the sign, since 0.0 + -0.0 is 0.0.
    std::vector<float> zeros { -0.0f, -0.0f };
    EXPECT_TRUE(std::signbit(downmix_to_mono(std::span<float const>(zeros), 2)[0]));
}

// A 1 kHz tone at each rate must come out as the same tone at 24 kHz, within the error of linear
// interpolation, however the input is cut into blocks.
TEST(Resampler, TonesSurviveResamplingAcrossBlocks)
{
    constexpr double frequency = 1000;
    constexpr double amplitude = 0.5;
    std::mt19937 random(7);
    for (double rate : { 48000.0, 44100.0, 22050.0, 16000.0 }) {
        SCOPED_TRACE(rate);
        std::vector<float> tone(static_cast<size_t>(rate));
        for (size_t index = 0; index < tone.size(); ++index)
            tone[index] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * index / rate));

        auto whole_state = make_resampler(rate, PCM_RATE);
        auto whole = resample(whole_state, tone);
        auto pieces_state = make_resampler(rate, PCM_RATE);
        std::vector<int16_t> pieces;
        for (size_t start = 0; start < tone.size();) {
            size_t length = std::min<size_t>(std::uniform_int_distribution<size_t>(1, 1200)(random), tone.size() - start);
            // The calls share one output vector, so resample_into has to append to it.
            resample_into(pieces_state, std::span(tone).subspan(start, length), pieces);
            start += length;
        }
        EXPECT_EQ(pieces, whole);

        EXPECT_NEAR(static_cast<double>(whole.size()), PCM_RATE, 2.0);
        // Linear interpolation errs by at most h² / 8 times the largest second derivative, which
        // for a sine sampled at this rate is amplitude * step² / 2. That is about 316 at 16 kHz
        // and 35 at 48 kHz; the added 2 covers the cut to integers.
        double step = std::numbers::pi * frequency / rate;
        double tolerance = amplitude * step * step / 2 * 32767 + 2;
        double worst = 0;
        for (size_t index = 0; index < whole.size(); ++index) {
            double ideal = amplitude * std::sin(2 * std::numbers::pi * frequency * index / PCM_RATE) * 32767;
            worst = std::max(worst, std::abs(whole[index] - ideal));
        }
        EXPECT_LT(worst, tolerance);
    }
}

}
}
