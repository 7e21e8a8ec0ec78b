#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "host/result.h"
#include "stt/audio_input.h"
#include "stt/pcm_buffer.h"

namespace orvane::stt {

// The capture thread waits on this until told to stop.
class CaptureStopLatch {
public:
    void release();
    void wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_is_released { false };
};

// The starter's end of the latch. Dropping it stops the capture as surely as stop() does.
class CaptureStopSender {
public:
    explicit CaptureStopSender(std::shared_ptr<CaptureStopLatch> latch)
        : m_latch(std::move(latch))
    {
    }
    CaptureStopSender(CaptureStopSender&&) = default;
    // No assignment: it would drop the old latch without releasing it.
    CaptureStopSender& operator=(CaptureStopSender&&) = delete;
    ~CaptureStopSender() { stop(); }

    void stop()
    {
        if (m_latch)
            m_latch->release();
    }

private:
    std::shared_ptr<CaptureStopLatch> m_latch;
};

struct MicCapture {
    CaptureStopSender stop;
    std::shared_ptr<PcmBuffer> buffer;
};

inline constexpr auto MIC_START_LIMIT = std::chrono::seconds(5);

// Opens the backend's default input on a capture thread of its own and fills the buffer with
// mono 16-bit samples at target_rate. Gives up after start_limit; a capture thread that is still
// starting then finds itself stopped and releases the device.
Result<MicCapture> start_mic_capture(std::shared_ptr<AudioBackend> backend, unsigned target_rate,
    std::chrono::steady_clock::duration start_limit = MIC_START_LIMIT);

}
