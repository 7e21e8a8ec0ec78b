#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include "host/app.h"
#include "host/net/websocket_client.h"
#include "stt/pcm_buffer.h"

namespace orvane::stt {

// One-shot stop for the sender task. raise() may be called from any thread; the task looks at it
// only between ticks, so a tick that has begun finishes its sends first.
class SenderStop : public std::enable_shared_from_this<SenderStop> {
public:
    explicit SenderStop(boost::asio::any_io_executor task_executor)
        : m_wake(std::move(task_executor))
    {
    }

    void raise();

    // On the task's executor: waits until the deadline; true when the stop was raised.
    boost::asio::awaitable<bool> wait_until(std::chrono::steady_clock::time_point deadline);

private:
    boost::asio::steady_timer m_wake;
    bool m_raised { false };
};

// Every 100 ms: takes the captured samples, emits their level, and sends what the speech gate
// lets through, committing each utterance. Ends after a stop or the first failed send.
boost::asio::awaitable<void> stt_sender_task(App& app, uint64_t session, std::shared_ptr<net::WebSocketConnection> socket,
    std::shared_ptr<PcmBuffer> buffer, std::shared_ptr<SenderStop> stop);

}
