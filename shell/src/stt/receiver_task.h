#pragma once

#include <cstdint>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "host/app.h"
#include "host/net/websocket_client.h"

namespace orvane::stt {

// Turns the service's events into "stt-rt" events until the connection ends, then emits "closed"
// as the session's last event.
boost::asio::awaitable<void> stt_receiver_task(App& app, uint64_t session, std::shared_ptr<net::WebSocketConnection> socket);

}
