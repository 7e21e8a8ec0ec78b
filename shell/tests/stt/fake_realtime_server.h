/*
 * Serves TLS websocket sessions from one background thread while the test watches from its own.
 * The accept loop starts a coroutine per connection, which does the handshake, records the upgrade
 * request, and then either refuses it or enters a loop of read, record, ask the script, write the
 * reaction. The records are shared between the two threads under one mutex, and each new record
 * wakes wait_until. Readers get copies, so they can inspect them while the server goes on.
 */
#pragma once

// A stand-in for the realtime transcription service: TLS on 127.0.0.1 with a test authority,
// recording every upgrade request and frame and answering by script.

#include <chrono>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "support/test_authority.h"

namespace orvane::testing {

class FakeRealtimeServer {
public:
    // One entry of the log. The text is the payload of a frame and stays empty for the two kinds
    // that end a session.
    struct Received {
        // Close means the read ended with a websocket closing handshake; Dropped stands for any
        // other read error, such as a connection cut without a close frame. Binary frames from the
        // client would be logged as Text too, as the frame type is not looked at.
        enum class Kind { Text, Close, Dropped };
        Kind kind;
        std::string text;
    };

    // What the server sends after a text frame arrived; close ends the session from its side.
    struct Reaction {
        std::vector<std::string> binaries;
        std::vector<std::string> texts;
        bool close { false };
    };
    using Script = std::function<Reaction(std::string const& frame)>;

    // Port 0 lets the system pick a free port, and the acceptor already listens when the
    // constructor returns, so a client may connect at once. A refuse_status of 0 accepts upgrades;
    // another value is sent back as the HTTP status.
    FakeRealtimeServer(TestAuthority const& authority, Script script, unsigned refuse_status = 0)
        : m_tls(shared_context(authority))
        , m_acceptor(m_io, { boost::asio::ip::make_address("127.0.0.1"), 0 })
        , m_script(std::move(script))
        , m_refuse_status(refuse_status)
    {
        // The coroutine is only queued here and first runs on the thread started next, after the
        // members it uses are initialized.
        boost::asio::co_spawn(m_io, accept_loop(), boost::asio::detached);
        m_thread = std::thread([this] { m_io.run(); });
    }

    ~FakeRealtimeServer()
    {
        // The accept loop always has a pending accept, so run() would not return by itself and the
        // join would hang without the stop.
        m_io.stop();
        m_thread.join();
    }

    unsigned short port() const { return m_acceptor.local_endpoint().port(); }

    // Header names lower-cased, one map per upgrade request.
    std::vector<std::map<std::string, std::string>> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    std::vector<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

    // Waits (generously) until what was received satisfies the predicate.
    bool wait_until(std::function<bool(std::vector<Received> const&)> const& done, std::chrono::seconds limit = std::chrono::seconds(30)) const
    {
        std::unique_lock lock(m_mutex);
        // The predicate runs with the mutex held, so it must not call received() or requests() on
        // this server, which would lock the same mutex again. The result is false if the limit
        // passes first.
        return m_changed.wait_for(lock, limit, [&] { return done(m_received); });
    }

private:
    using Tls = boost::beast::ssl_stream<boost::beast::tcp_stream>;

    // The asio context takes over one reference of the authority's own.
    static SSL_CTX* shared_context(TestAuthority const& authority)
    {
        // Without the extra reference, this context and the authority would each release the same
        // one.
        SSL_CTX_up_ref(authority.server_context());
        return authority.server_context();
    }

    void record(Received::Kind kind, std::string text = {})
    {
        {
            std::lock_guard lock(m_mutex);
            m_received.push_back({ kind, std::move(text) });
        }
        // Notified after the lock is released, so a woken waiter can take the mutex straight away.
        m_changed.notify_all();
    }

    boost::asio::awaitable<void> accept_loop()
    {
        for (;;) {
            auto [error, socket] = co_await m_acceptor.async_accept(boost::asio::as_tuple(boost::asio::use_awaitable));
            if (error)
                co_return;
            // Detached, so the loop can accept the next client while this one is still being
            // served.
            boost::asio::co_spawn(m_io, serve(std::move(socket)), boost::asio::detached);
        }
    }

    boost::asio::awaitable<void> serve(boost::asio::ip::tcp::socket socket)
    {
        namespace beast = boost::beast;
        namespace http = beast::http;
        // Errors come back as values instead of exceptions, so each step can end the session with
        // a plain co_return.
        constexpr auto tuple = boost::asio::as_tuple(boost::asio::use_awaitable);

        Tls tls(std::move(socket), m_tls);
        // A client that rejects the certificate ends here, before anything is recorded, so
        // requests() stays empty for it.
        if (auto [error] = co_await tls.async_handshake(boost::asio::ssl::stream_base::server, tuple); error)
            co_return;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        if (auto [error, size] = co_await http::async_read(tls, buffer, request, tuple); error)
            co_return;
        {
            // A header sent twice keeps its last value. The target is stored under ":target",
            // which no header can be called, as a colon is not allowed in header names.
            std::map<std::string, std::string> headers;
            for (auto const& field : request)
                headers[to_lower(field.name_string())] = std::string(field.value());
            headers[":target"] = std::string(request.target());
            std::lock_guard lock(m_mutex);
            m_requests.push_back(std::move(headers));
        }
        m_changed.notify_all();

        if (m_refuse_status) {
            // The 11 is HTTP/1.1. No websocket is set up after a refusal, so nothing is added to
            // the received frames, only to the requests.
            http::response<http::string_body> refusal { static_cast<http::status>(m_refuse_status), 11 };
            refusal.body() = R"({"error":{"message":"refused"}})";
            refusal.prepare_payload();
            co_await http::async_write(tls, refusal, tuple);
            co_return;
        }

        // The upgrade request has already been read from the stream, so it is passed to
        // async_accept, which would otherwise wait for another one.
        beast::websocket::stream<Tls> socket_stream(std::move(tls));
        if (auto [error] = co_await socket_stream.async_accept(request, tuple); error)
            co_return;
        for (;;) {
            // Reads append to the buffer; without the clear, each frame would be recorded with the
            // former ones in front.
            buffer.clear();
            auto [error, size] = co_await socket_stream.async_read(buffer, tuple);
            if (error) {
                record(error == beast::websocket::error::closed ? Received::Kind::Close : Received::Kind::Dropped);
                co_return;
            }
            auto text = beast::buffers_to_string(buffer.data());
            // Recorded before the script answers, so by the time the client can react to a reply,
            // the frame that caused it is in the log.
            record(Received::Kind::Text, text);
            auto reaction = m_script ? m_script(text) : Reaction {};
            for (auto const& binary : reaction.binaries) {
                // The frame type stays set on the stream until changed, so each group sets its
                // own. Binaries go out before texts.
                socket_stream.binary(true);
                co_await socket_stream.async_write(boost::asio::buffer(binary), tuple);
            }
            for (auto const& reply : reaction.texts) {
                socket_stream.text(true);
                co_await socket_stream.async_write(boost::asio::buffer(reply), tuple);
            }
            if (reaction.close) {
                // A close from this side adds no entry to the log, since the coroutine returns
                // without another read. Tests have to watch the client's events for it.
                co_await socket_stream.async_close(beast::websocket::close_code::normal, tuple);
                co_return;
            }
        }
    }

    static std::string to_lower(std::string_view text)
    {
        std::string lower(text);
        // tolower is undefined for negative values, which a plain char can hold, hence the cast by
        // way of unsigned char.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    }

    // Declared before the acceptor, which is constructed from it.
    boost::asio::io_context m_io;
    boost::asio::ssl::context m_tls;
    boost::asio::ip::tcp::acceptor m_acceptor;
    Script m_script;
    unsigned m_refuse_status;
    // Mutable, like the condition variable, so the const readers can lock and wait.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::map<std::string, std::string>> m_requests;
    std::vector<Received> m_received;
    std::thread m_thread;
};

}
