#pragma once

#include <memory>

#include "stt/mic_capture.h"
#include "stt/sender_task.h"

namespace orvane::stt {

// The handles of a running session, nothing else: the connection belongs to the sender and
// receiver tasks, the samples to the capture callback and the sender. Releasing the session ends
// it the same way as stop().
class RealtimeSession {
public:
    RealtimeSession(CaptureStopSender capture_stop, std::shared_ptr<SenderStop> sender_stop)
        : m_capture_stop(std::move(capture_stop))
        , m_sender_stop(std::move(sender_stop))
    {
    }
    RealtimeSession(RealtimeSession const&) = delete;
    RealtimeSession& operator=(RealtimeSession const&) = delete;
    ~RealtimeSession() { stop(); }

    // Signals the capture thread and the sender task; waits for neither.
    void stop()
    {
        m_capture_stop.stop();
        m_sender_stop->raise();
    }

private:
    CaptureStopSender m_capture_stop;
    std::shared_ptr<SenderStop> m_sender_stop;
};

}
