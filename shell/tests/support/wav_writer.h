/*
 * Builds small RIFF/WAVE files and the sample vectors that go into them. pcm_silence and pcm_tone
 * make mono 16-bit samples, joined puts several such vectors end to end, and write_wav sets a
 * 44-byte header before the raw sample bytes and writes both out in one go. The functions share no
 * state.
 */
#pragma once

// Small WAV files made by the tests themselves.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

namespace orvane::testing {

namespace detail {

// Appends the low width bytes of value, least significant first, whatever the host's byte order.
// For example, 16 with width 4 becomes the bytes 10 00 00 00 in hex.
inline void put_le(std::string& out, uint32_t value, int width)
{
    for (int index = 0; index < width; ++index)
        out.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
}

}

// The encoding follows the sample type: uint8_t, int16_t and int32_t as integer PCM, float as
// 32-bit float.
template<typename Sample>
void write_wav(std::filesystem::path const& file, unsigned sample_rate, unsigned channels, std::vector<Sample> const& samples)
{
    constexpr uint16_t tag = std::is_floating_point_v<Sample> ? 3 : 1;
    constexpr uint16_t bytes = sizeof(Sample);
    std::string data(reinterpret_cast<char const*>(samples.data()), samples.size() * bytes);
    std::string out = "RIFF";
    // The RIFF size leaves out its own first eight bytes, so it is the 44-byte header less 8, plus
    // the samples.
    detail::put_le(out, static_cast<uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    detail::put_le(out, 16, 4);
    detail::put_le(out, tag, 2);
    detail::put_le(out, channels, 2);
    detail::put_le(out, sample_rate, 4);
    detail::put_le(out, sample_rate * channels * bytes, 4);
    detail::put_le(out, channels * bytes, 2);
    detail::put_le(out, bytes * 8, 2);
    out += "data";
    detail::put_le(out, static_cast<uint32_t>(data.size()), 4);
    out += data;
    std::ofstream(file, std::ios::binary) << out;
}

// Mono 16-bit audio: silence, or a sine of the given peak (on the 16-bit scale).
inline std::vector<int16_t> pcm_silence(double seconds, unsigned rate)
{
    // The cast drops a fractional last sample: 0.5 s at 11025 Hz gives 5512.
    return std::vector<int16_t>(static_cast<size_t>(seconds * rate), 0);
}

inline std::vector<int16_t> pcm_tone(double seconds, unsigned rate, double frequency, double peak)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t index = 0; index < samples.size(); ++index)
        samples[index] = static_cast<int16_t>(std::lround(peak * std::sin(2 * std::numbers::pi * frequency * index / rate)));
    return samples;
}

template<typename Sample>
std::vector<Sample> joined(std::initializer_list<std::vector<Sample>> parts)
{
    std::vector<Sample> all;
    for (auto const& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}
