/*
 * Opens WebSocket connections over TLS and exchanges text frames on them with coroutines. open()
 * builds the TLS context, spawns perform_opening on the connection's strand and blocks on its
 * future, while the coroutine resolves, connects, does both handshakes and then resets the timers
 * for a long-lived stream. The connection and the coroutine share Impl, so either may let go
 * first. After that, send_text, send_close and read_text work on the same stream and turn its
 * errors into an error result or an empty value.
 */
#include "host/net/websocket_client.h"

#include <future>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "host/net/outbound.h"
#include "host/net/outbound_socket.h"

namespace orvane::net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using asio::ip::tcp;

namespace {

// Awaited operations hand back their error code as the first tuple element instead of throwing, so
// each stage can name itself in the failure.
constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);

// Time for the server to answer our close frame before the socket is simply dropped.
constexpr auto CLOSE_TIME_LIMIT = std::chrono::seconds(10);
// How long the opener waits past the deadline for the stages the stream's own timer cannot cut
// short (name resolution).
constexpr auto OPEN_GRACE = std::chrono::seconds(1);

WebSocketOpenError failure(char const* stage, boost::system::error_code const& error)
{
    return { 0, std::string(stage) + ": " + error.message() };
}

}

struct WebSocketConnection::Impl {
    Impl(asio::any_io_executor executor, asio::ssl::context tls_context)
        : tls(std::move(tls_context))
        , stream(std::move(executor), tls)
    {
    }

    // Declared before stream because members are built in this order and the stream is constructed
    // from this context.
    asio::ssl::context tls;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> stream;
    beast::flat_buffer read_buffer;
};

namespace {

using Deadline = std::chrono::steady_clock::time_point;

// Holds its own reference to the stream, so an opening the caller gave up on can finish safely.
asio::awaitable<std::optional<WebSocketOpenError>> perform_opening(std::shared_ptr<WebSocketConnection::Impl> opened,
    WebSocketAddress address, std::vector<WebSocketConnection::Header> headers, Deadline deadline)
{
    auto& impl = *opened;
    // With a rule sending example.com:443 to localhost:8443, the socket goes to localhost:8443
    // while the server name, the certificate check and the Host header keep example.com.
    auto target = connect_target(address.host, address.port);
    tcp::resolver resolver(co_await asio::this_coro::executor);
    auto [resolve_error, endpoints] = co_await resolver.async_resolve(target.host, std::to_string(target.port), use_tuple);
    if (resolve_error)
        co_return failure("resolve", resolve_error);

    // One deadline covers the TCP connect, the TLS handshake and the upgrade.
    auto& socket = beast::get_lowest_layer(impl.stream);
    socket.expires_at(deadline);
    auto [connect_error, endpoint] = co_await socket.async_connect(endpoints, use_tuple);
    if (connect_error)
        co_return failure("connect", connect_error);

    // Has to come before the handshake: the server name travels in the client's first message, and
    // the expected host is checked during verification.
    if (auto named = verify_server_name(impl.stream.next_layer().native_handle(), address.host); !named)
        co_return WebSocketOpenError { 0, named.error().message };
    auto [tls_error] = co_await impl.stream.next_layer().async_handshake(asio::ssl::stream_base::client, use_tuple);
    if (tls_error)
        co_return failure("TLS handshake", tls_error);

    // The decorator replaces the client's default one, so no user agent is added either.
    impl.stream.set_option(websocket::stream_base::decorator([headers = std::move(headers)](websocket::request_type& request) {
        request.erase(beast::http::field::user_agent);
        for (auto const& [name, value] : headers)
            request.set(name, value);
    }));
    websocket::response_type response;
    auto [upgrade_error] = co_await impl.stream.async_handshake(response, address.host, address.target, use_tuple);
    if (upgrade_error == websocket::error::upgrade_declined)
        co_return WebSocketOpenError { response.result_int(), "upgrade refused with HTTP status " + std::to_string(response.result_int()) };
    if (upgrade_error)
        co_return failure("upgrade", upgrade_error);

    // From here the WebSocket layer does its own timing; leaving the opening deadline armed would
    // cut off later reads and writes.
    socket.expires_never();
    websocket::stream_base::timeout timeouts;
    // This limit also bounds the wait for the server's answer in async_close. With no idle limit
    // and no pings, a quiet connection is left open.
    timeouts.handshake_timeout = CLOSE_TIME_LIMIT;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    impl.stream.set_option(timeouts);
    co_return std::nullopt;
}

}

WebSocketConnection::WebSocketConnection(std::shared_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

WebSocketConnection::~WebSocketConnection() = default;

WebSocketOpenResult WebSocketConnection::open(asio::thread_pool& pool, WebSocketAddress const& address,
    std::vector<Header> const& headers, std::chrono::steady_clock::duration time_limit)
{
    auto tls = client_tls_context();
    if (!tls)
        return WebSocketOpenError { 0, tls.error().message };
    auto connection = std::shared_ptr<WebSocketConnection>(
        new WebSocketConnection(std::make_shared<Impl>(asio::make_strand(pool), std::move(*tls))));

    auto deadline = std::chrono::steady_clock::now() + time_limit;
    // The coroutine takes address and headers by value, so it can outlast this call and the
    // caller's references. With a time limit of 5 s, the wait below ends after about 6 s at the
    // latest.
    auto opening = asio::co_spawn(connection->executor(),
        perform_opening(connection->m_impl, address, headers, deadline), asio::use_future);
    // An opening still stuck (in name resolution) finishes on its own later and drops its connection.
    if (opening.wait_until(deadline + OPEN_GRACE) != std::future_status::ready)
        return WebSocketOpenError { 0, "no answer within the time limit" };
    if (auto error = opening.get())
        return *error;
    return connection;
}

asio::any_io_executor WebSocketConnection::executor() const
{
    return m_impl->stream.get_executor();
}

asio::awaitable<Result<void>> WebSocketConnection::send_text(std::string text)
{
    m_impl->stream.text(true);
    // The text was taken by value and lives in the coroutine's frame, so the buffer stays valid
    // until the write completes.
    auto [error, written] = co_await m_impl->stream.async_write(asio::buffer(text), use_tuple);
    if (error)
        co_return make_error(error.message());
    co_return Result<void> {};
}

asio::awaitable<Result<void>> WebSocketConnection::send_close()
{
    auto [error] = co_await m_impl->stream.async_close(websocket::close_reason {}, use_tuple);
    if (error)
        co_return make_error(error.message());
    co_return Result<void> {};
}

asio::awaitable<std::optional<std::string>> WebSocketConnection::read_text()
{
    for (;;) {
        // async_read appends to the buffer, so without clearing it a skipped binary message or the
        // previous text would precede the next one.
        m_impl->read_buffer.clear();
        auto [error, size] = co_await m_impl->stream.async_read(m_impl->read_buffer, use_tuple);
        if (error)
            co_return std::nullopt;
        if (m_impl->stream.got_text())
            co_return beast::buffers_to_string(m_impl->read_buffer.data());
    }
}

}
