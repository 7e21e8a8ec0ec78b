#include "stt/sender_task.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "stt/rt_events.h"
#include "stt/session_messages.h"
#include "stt/speech_gate.h"

namespace orvane::stt {

namespace asio = boost::asio;

namespace {

constexpr auto TICK = std::chrono::milliseconds(TICK_MS);
// Lets the service answer the last commit before the connection closes.
constexpr auto LINGER_AFTER_STOP = std::chrono::milliseconds(1500);

}

void SenderStop::raise()
{
    asio::post(m_wake.get_executor(), [self = shared_from_this()] {
        self->m_raised = true;
        self->m_wake.cancel();
    });
}

asio::awaitable<bool> SenderStop::wait_until(std::chrono::steady_clock::time_point deadline)
{
    if (!m_raised) {
        m_wake.expires_at(deadline);
        co_await m_wake.async_wait(asio::as_tuple(asio::use_awaitable));
    }
    co_return m_raised;
}

asio::awaitable<void> stt_sender_task(App& app, uint64_t session, std::shared_ptr<net::WebSocketConnection> socket,
    std::shared_ptr<PcmBuffer> buffer, std::shared_ptr<SenderStop> stop)
{
    auto const commit = audio_commit_message();
    SpeechGate gate;
    // The first tick fires at once, the others keep their 100 ms rhythm.
    auto next_tick = std::chrono::steady_clock::now();
    while (!co_await stop->wait_until(next_tick)) {
        next_tick += TICK;
        // After a stall (a slow send) carry on from now rather than fire the missed ticks at once:
        // they would find the buffer empty and count as silence, cutting an utterance in two.
        if (auto now = std::chrono::steady_clock::now(); next_tick < now)
            next_tick = now + TICK;
        auto tick = gate.tick(buffer->take());
        emit_rt_event(app, session, level_event(tick.level));
        if (tick.append && !co_await socket->send_text(audio_append_message(*tick.append)))
            co_return;
        if (tick.commit && !co_await socket->send_text(commit))
            co_return;
    }

    // Failures from here on are ignored: the session ends either way.
    if (gate.speaking()) {
        if (auto rest = buffer->take(); !rest.empty())
            (void)co_await socket->send_text(audio_append_message(rest));
        (void)co_await socket->send_text(commit);
        asio::steady_timer linger(co_await asio::this_coro::executor, LINGER_AFTER_STOP);
        co_await linger.async_wait(asio::as_tuple(asio::use_awaitable));
    }
    (void)co_await socket->send_close();
}

}
