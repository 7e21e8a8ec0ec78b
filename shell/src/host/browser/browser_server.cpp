#include "host/browser/browser_server.h"

#include <chrono>
#include <deque>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "host/descriptors.h"
#include "host/json_text.h"

namespace orvane {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Attachments of up to 50 MiB travel as raw bodies; leave room above that.
constexpr size_t BODY_LIMIT = 128 * 1024 * 1024;
constexpr size_t READ_CHUNK = 256 * 1024;
constexpr auto EVENT_HEARTBEAT = std::chrono::seconds(15);
constexpr auto DRAIN_TIME = std::chrono::seconds(2);
constexpr size_t DRAIN_LIMIT = 4 * 1024 * 1024;
// At exit, how long requests already taken may take to be answered; queued writes finish anyway.
constexpr auto ANSWER_LIMIT = std::chrono::seconds(30);

using ResponseChannel = asio::experimental::channel<void(boost::system::error_code, HttpResponse)>;
using EventChannel = asio::experimental::channel<void(boost::system::error_code, std::string)>;

// The request without its body, which may not have arrived yet.
HttpRequest head_of(http::request<http::string_body> const& message)
{
    HttpRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (auto const& field : message) {
        std::string name(field.name_string());
        for (auto& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers[name] = std::string(field.value());
    }
    return request;
}

http::response<http::string_body> to_message(HttpResponse response, unsigned version, bool keep_alive)
{
    http::response<http::string_body> message { static_cast<http::status>(response.status), version };
    if (!response.content_type.empty())
        message.set(http::field::content_type, response.content_type);
    message.set(http::field::cache_control, "no-store");
    message.set("X-Content-Type-Options", "nosniff");
    for (auto const& [name, value] : response.headers)
        message.set(name, value);
    message.body() = std::move(response.body);
    message.keep_alive(keep_alive);
    message.prepare_payload();
    return message;
}

std::string event_frame(std::string const& event, Json const& payload)
{
    return "data: " + json_text(Json { { "event", event }, { "payload", payload } }) + "\n\n";
}

asio::awaitable<void> stream_events(beast::tcp_stream& stream, EventHub& events)
{
    auto executor = co_await asio::this_coro::executor;
    auto channel = std::make_shared<EventChannel>(executor, 4096);
    auto token = events.subscribe([channel, executor](std::string const& event, Json const& payload) {
        asio::post(executor, [channel, frame = event_frame(event, payload)]() mutable {
            channel->try_send(boost::system::error_code {}, std::move(frame));
        });
    });
    struct Unsubscribe {
        EventHub& events;
        EventHub::Token token;
        ~Unsubscribe() { events.unsubscribe(token); }
    } unsubscribe { events, token };

    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
                       "Connection: close\r\n\r\n: connected\n\n";
    stream.expires_never();
    co_await asio::async_write(stream.socket(), asio::buffer(head), asio::use_awaitable);

    asio::steady_timer heartbeat(executor);
    for (;;) {
        heartbeat.expires_after(EVENT_HEARTBEAT);
        // Whichever comes first: an event or the heartbeat that notices a closed page.
        bool got_event = false;
        std::string frame;
        heartbeat.async_wait([channel](boost::system::error_code error) {
            if (!error)
                channel->cancel();
        });
        try {
            frame = co_await channel->async_receive(asio::use_awaitable);
            got_event = true;
        } catch (boost::system::system_error const&) {
        }
        heartbeat.cancel();
        if (!got_event)
            frame = ": heartbeat\n\n";
        co_await asio::async_write(stream.socket(), asio::buffer(frame), asio::use_awaitable);
    }
}

// Reads what the peer still sends for a moment after our last answer, so closing with unread bytes
// does not reset the connection before the peer has read that answer.
asio::awaitable<void> drain_before_close(beast::tcp_stream& stream, beast::flat_buffer& buffer)
{
    boost::system::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream.expires_after(DRAIN_TIME);
    buffer.clear();
    for (size_t drained = 0; drained < DRAIN_LIMIT;) {
        auto [error, count] = co_await stream.async_read_some(buffer.prepare(READ_CHUNK), asio::as_tuple(asio::use_awaitable));
        if (error)
            break;
        drained += count;
    }
}

// Counts one taken request until its answer is written or its connection fails.
struct UnansweredRequest {
    explicit UnansweredRequest(BrowserServer::Intake& intake)
        : intake(intake)
    {
        ++intake.unanswered;
    }
    ~UnansweredRequest() { intake.answered(); }
    BrowserServer::Intake& intake;
};

asio::awaitable<void> serve_connection(tcp::socket socket, Router& router, EventHub& events, std::shared_ptr<BrowserServer::Intake> intake)
{
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    // Beast reads no more than the buffer's free room, which starts at 512 bytes; large bodies
    // (attachments) would otherwise arrive in thousands of tiny reads.
    buffer.reserve(READ_CHUNK);
    auto executor = co_await asio::this_coro::executor;
    try {
        for (;;) {
            if (intake->stopping)
                break;
            http::request_parser<http::string_body> parser;
            // The size is judged below, once the head shows who is sending.
            parser.body_limit(boost::none);
            stream.expires_after(std::chrono::minutes(5));
            co_await http::async_read_header(stream, buffer, parser, asio::use_awaitable);
            HttpRequest request = head_of(parser.get());
            unsigned const version = parser.get().version();
            // A stranger is refused on the head alone, so no one without the token can make the
            // server take in a body of many megabytes.
            auto refused = router.refusal(request);
            if (!refused && parser.content_length() && *parser.content_length() > BODY_LIMIT)
                refused = HttpResponse { 413, "text/plain; charset=utf-8", {}, "request body too large" };
            if (refused) {
                auto reply = to_message(std::move(*refused), version, false);
                co_await http::async_write(stream, reply, asio::use_awaitable);
                co_await drain_before_close(stream, buffer);
                break;
            }
            parser.body_limit(BODY_LIMIT);
            co_await http::async_read(stream, buffer, parser, asio::use_awaitable);
            // A request that arrives after the stop is not taken; its connection just closes.
            if (intake->stopping)
                break;
            auto message = parser.release();
            bool const keep_alive = message.keep_alive();
            request.body = std::move(message.body());

            if (request.method == "GET" && request.target == EVENTS_PATH) {
                co_await stream_events(stream, events);
                break;
            }

            UnansweredRequest unanswered(*intake);
            auto channel = std::make_shared<ResponseChannel>(executor, 1);
            router.handle(std::move(request), [channel, executor](HttpResponse response) {
                asio::post(executor, [channel, response = std::move(response)]() mutable {
                    channel->try_send(boost::system::error_code {}, std::move(response));
                });
            });
            // Commands may take long (a vault copy, a download): no deadline while the answer is pending.
            stream.expires_never();
            HttpResponse response = co_await channel->async_receive(asio::use_awaitable);
            auto reply = to_message(std::move(response), version, keep_alive);
            stream.expires_after(std::chrono::minutes(5));
            co_await http::async_write(stream, reply, asio::use_awaitable);
            if (!keep_alive)
                break;
        }
    } catch (boost::system::system_error const&) {
        // The page went away or sent something unreadable; nothing to answer.
    }
    boost::system::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> accept_loop(tcp::acceptor& acceptor, Router& router, EventHub& events, std::shared_ptr<BrowserServer::Intake> intake)
{
    for (;;) {
        auto [error, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
        if (intake->stopping)
            co_return;
        if (error) {
            if (error == asio::error::operation_aborted)
                co_return;
            continue;
        }
        // Small command answers must not wait for the peer's delayed acknowledgement.
        socket.set_option(tcp::no_delay(true), error);
        set_close_on_exec(socket.native_handle());
        asio::co_spawn(acceptor.get_executor(), serve_connection(std::move(socket), router, events, intake), asio::detached);
    }
}

}

BrowserServer::BrowserServer(asio::io_context& io, Router& router, EventHub& events)
    : m_io(io)
    , m_router(router)
    , m_events(events)
    , m_intake(std::make_shared<Intake>())
{
}

Result<uint16_t> BrowserServer::listen(uint16_t port)
{
    boost::system::error_code error;
    auto acceptor = std::make_unique<tcp::acceptor>(m_io);
    tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    acceptor->open(endpoint.protocol(), error);
    // Programs we start (the opener, git) must not keep our port open after we are gone.
    if (!error)
        set_close_on_exec(acceptor->native_handle());
    if (!error)
        acceptor->set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor->bind(endpoint, error);
    if (!error)
        acceptor->listen(asio::socket_base::max_listen_connections, error);
    if (error)
        return make_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error.message());
    uint16_t bound = acceptor->local_endpoint().port();
    m_acceptor = std::move(acceptor);
    return bound;
}

void BrowserServer::start()
{
    asio::co_spawn(m_io, accept_loop(*m_acceptor, m_router, m_events, m_intake), asio::detached);
}

void BrowserServer::Intake::answered()
{
    --unanswered;
    if (stopping && unanswered == 0 && stopped)
        std::exchange(stopped, nullptr)();
}

void BrowserServer::stop(std::function<void()> stopped)
{
    asio::post(m_io, [this, stopped = std::move(stopped)]() mutable {
        if (m_intake->stopping)
            return;
        m_intake->stopping = true;
        m_intake->stopped = std::move(stopped);
        boost::system::error_code ignored;
        if (m_acceptor)
            m_acceptor->close(ignored);
        m_stop_limit = std::make_unique<asio::steady_timer>(m_io, ANSWER_LIMIT);
        m_stop_limit->async_wait([intake = m_intake](boost::system::error_code error) {
            if (!error && intake->stopped)
                std::exchange(intake->stopped, nullptr)();
        });
        if (m_intake->unanswered == 0)
            std::exchange(m_intake->stopped, nullptr)();
    });
}

}
