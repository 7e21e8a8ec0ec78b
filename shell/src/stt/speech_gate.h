#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::stt {

// 20 ms at 24 kHz.
inline constexpr size_t GATE_WINDOW = 480;
inline constexpr double VOICE_THRESHOLD = 300.0;
// 400 ms kept from before an onset.
inline constexpr size_t PRE_ROLL_LIMIT = 9600;
inline constexpr uint64_t COMMIT_AFTER_SILENCE_MS = 500;
inline constexpr uint64_t COMMIT_AFTER_SPEECH_MS = 20000;
inline constexpr uint64_t TICK_MS = 100;

// What one 100 ms tick asks of the sender.
struct GateTick {
    // The largest RMS of the block's 20 ms windows (the last may be shorter); 0 for no samples.
    double level { 0.0 };
    // Audio to append: the block, or at an onset the pre-roll followed by the block.
    std::optional<std::vector<int16_t>> append;
    // Send a commit after the append: the utterance is over.
    bool commit { false };
};

// Energy gate that cuts the microphone stream into utterances: up to 400 ms of pre-roll before
// the first voiced window, then everything until 500 ms of silence or 20 s of speech.
class SpeechGate {
public:
    GateTick tick(std::vector<int16_t> block);

    // An utterance is open: a stop has to send the rest and commit it.
    bool speaking() const { return m_speaking; }

private:
    void count(std::span<double const> window_levels, size_t samples);

    bool m_speaking { false };
    std::vector<int16_t> m_pre_roll;
    uint64_t m_silence_ms { 0 };
    uint64_t m_speech_ms { 0 };
};

}
