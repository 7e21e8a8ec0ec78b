#pragma once

#include <memory>
#include <mutex>

namespace orvane::stt {

class RealtimeSession;

// The slot of the one realtime transcription session.
struct RtState {
    std::mutex mutex;
    std::shared_ptr<RealtimeSession> session;
};

}
