#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/thread_pool.hpp>

#include "host/net/websocket_client.h"
#include "host/result.h"

namespace orvane::stt {

// Connecting, the TLS handshake and the upgrade together may take this long.
inline constexpr auto TRANSCRIPTION_CONNECT_LIMIT = std::chrono::seconds(10);

// The rule for HTTP header values: tab, printable ASCII and every byte from 0x80 pass.
bool header_value_allowed(std::string_view value);

// Opens the realtime transcription endpoint with the key as bearer token. Blocks the caller; the
// errors are the texts the page shows.
Result<std::shared_ptr<net::WebSocketConnection>> connect_transcription_socket(boost::asio::thread_pool& pool, std::string const& api_key,
    std::chrono::steady_clock::duration time_limit = TRANSCRIPTION_CONNECT_LIMIT);

}
