#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

#include "host/result.h"

namespace orvane::net {

struct WebSocketAddress {
    std::string host;
    uint16_t port { 443 };
    std::string target;
};

// A failed opening. refused_status is the HTTP status when the server answered the upgrade with
// something other than 101, and 0 for every other failure.
struct WebSocketOpenError {
    unsigned refused_status { 0 };
    std::string message;
};

class WebSocketConnection;
using WebSocketOpenResult = std::variant<std::shared_ptr<WebSocketConnection>, WebSocketOpenError>;

// A client WebSocket over TLS, running on a strand of the pool. One send and one read may be in
// flight at the same time, so a writer task and a reader task can share it; both must run on
// executor(). Releasing the last reference drops the connection without a close frame.
class WebSocketConnection {
public:
    using Header = std::pair<std::string, std::string>;

    // Blocks the calling thread (never a strand of this connection) until the upgrade is done,
    // failed, or time_limit has passed. Only the given headers are added to the request.
    static WebSocketOpenResult open(boost::asio::thread_pool& pool, WebSocketAddress const& address,
        std::vector<Header> const& headers, std::chrono::steady_clock::duration time_limit);

    ~WebSocketConnection();

    boost::asio::any_io_executor executor() const;

    // Each completes once the frame has been written out.
    boost::asio::awaitable<Result<void>> send_text(std::string text);
    // A close frame without status code or reason; waits for the server's answering close.
    boost::asio::awaitable<Result<void>> send_close();

    // The next text frame. Binary frames are skipped, pings answered. Empty once a close frame
    // arrived, a read failed or the stream ended.
    boost::asio::awaitable<std::optional<std::string>> read_text();

    struct Impl;

private:
    explicit WebSocketConnection(std::shared_ptr<Impl> impl);

    std::shared_ptr<Impl> m_impl;
};

}
