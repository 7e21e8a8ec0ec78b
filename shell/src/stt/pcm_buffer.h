#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace orvane::stt {

// The rate of everything sent to the transcription service: 16-bit mono PCM.
inline constexpr unsigned PCM_RATE = 24000;

// Samples captured since the sender last took them. The capture callback appends, the sender
// swaps the whole content out; neither holds the lock for longer than that.
class PcmBuffer {
public:
    // Runs fill on the samples under the lock, so one capture block lands whole.
    template<typename Fill>
    void append(Fill&& fill)
    {
        std::lock_guard lock(m_mutex);
        fill(m_samples);
    }

    std::vector<int16_t> take()
    {
        std::vector<int16_t> taken;
        std::lock_guard lock(m_mutex);
        taken.swap(m_samples);
        return taken;
    }

private:
    std::mutex m_mutex;
    std::vector<int16_t> m_samples;
};

}
