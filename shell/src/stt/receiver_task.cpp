/*
 * Loops over the socket's text frames, emits those that rt_event_from_server recognises, and
 * reports the end of reading with one closing event.
 */
#include "stt/receiver_task.h"

#include "stt/rt_events.h"

namespace orvane::stt {

boost::asio::awaitable<void> stt_receiver_task(App& app, uint64_t session, std::shared_ptr<net::WebSocketConnection> socket)
{
    while (auto frame = co_await socket->read_text()) {
        if (auto event = rt_event_from_server(*frame))
            emit_rt_event(app, session, std::move(*event));
    }
    emit_rt_event(app, session, Json { { "kind", "closed" } });
}

}
