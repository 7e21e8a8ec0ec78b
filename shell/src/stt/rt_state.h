#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace orvane::stt {

class RealtimeSession;

// The slot of the one realtime transcription session. The lock is held only briefly, never
// while connecting or opening the microphone.
struct RtState {
    std::mutex mutex;
    std::shared_ptr<RealtimeSession> session;
    // Numbers every "stt-rt" event, so the page can ignore a late event of an earlier session.
    uint64_t next_session_number { 1 };
};

}
