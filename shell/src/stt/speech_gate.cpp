/*
 * Decides for each block of samples what is sent and when an utterance ends, by comparing the RMS
 * of short windows with a threshold. While the gate is closed, blocks collect in the pre-roll; one
 * loud window opens it, and from then on whole blocks pass, quiet ones included. The counters live
 * on between ticks, so a gate belongs to one stream and needs its blocks in order.
 */
#include "stt/speech_gate.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "stt/pcm_buffer.h"

namespace orvane::stt {

namespace {

constexpr uint64_t SILENCE_PER_WINDOW_MS = 20;

double window_rms(std::span<int16_t const> window)
{
    // The window must not be empty, or the mean would be 0/0. A double holds the sum, since 480
    // full-scale squares overflow 32 bits.
    double sum = 0.0;
    for (int16_t sample : window)
        sum += static_cast<double>(sample) * static_cast<double>(sample);
    return std::sqrt(sum / static_cast<double>(window.size()));
}

template<typename Visit>
void for_each_window(std::span<int16_t const> block, Visit&& visit)
{
    for (size_t start = 0; start < block.size(); start += GATE_WINDOW)
        visit(window_rms(block.subspan(start, std::min(GATE_WINDOW, block.size() - start))));
}

}

GateTick SpeechGate::tick(std::vector<int16_t> block)
{
    std::vector<double> window_levels;
    for_each_window(block, [&](double rms) { window_levels.push_back(rms); });

    GateTick tick;
    tick.level = window_levels.empty() ? 0.0 : *std::max_element(window_levels.begin(), window_levels.end());
    // An empty block counts as a full tick of silence, so five in a row commit an open utterance
    // without appending anything.
    if (block.empty()) {
        if (m_speaking)
            m_silence_ms += TICK_MS;
    } else if (m_speaking) {
        count(window_levels, block.size());
        tick.append = std::move(block);
    } else if (tick.level >= VOICE_THRESHOLD) {
        // The whole block goes out behind the pre-roll, windows before the voiced one included.
        m_speaking = true;
        m_silence_ms = 0;
        count(window_levels, block.size());
        m_pre_roll.insert(m_pre_roll.end(), block.begin(), block.end());
        tick.append = std::exchange(m_pre_roll, {});
    } else {
        m_pre_roll.insert(m_pre_roll.end(), block.begin(), block.end());
        if (m_pre_roll.size() > PRE_ROLL_LIMIT)
            m_pre_roll.erase(m_pre_roll.begin(), m_pre_roll.end() - PRE_ROLL_LIMIT);
    }

    if (m_speaking && (m_silence_ms >= COMMIT_AFTER_SILENCE_MS || m_speech_ms >= COMMIT_AFTER_SPEECH_MS)) {
        tick.commit = true;
        m_speaking = false;
        // The silence count may stay, because the next onset clears it.
        m_speech_ms = 0;
    }
    return tick;
}

void SpeechGate::count(std::span<double const> window_levels, size_t samples)
{
    // Only silence at the end of the block survives: quiet, loud, quiet, quiet leaves 40 ms.
    for (double rms : window_levels)
        m_silence_ms = rms >= VOICE_THRESHOLD ? 0 : m_silence_ms + SILENCE_PER_WINDOW_MS;
    m_speech_ms += samples * 1000 / PCM_RATE;
}

}
