#include "oauth_loopback/loopback_listener.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "host/unique_fd.h"
#include "host/url_codec.h"
#include "oauth_loopback/callback_request.h"
#include "oauth_loopback/http_response.h"

namespace orvane::oauth_loopback {

namespace {

using Clock = std::chrono::steady_clock;

// The request line of a redirect always fits; nothing after it is looked at.
constexpr size_t REQUEST_HEAD_LIMIT = 4096;
constexpr auto READ_TIME_LIMIT = std::chrono::seconds(5);

// Each start takes the next number. Only the newest listener announces its time-out, so an
// abandoned sign-in never ends the wait of one started after it.
std::atomic<uint64_t> g_latest_start { 0 };

Error system_error_text() { return make_error(std::strerror(errno)); }

int milliseconds_until(Clock::time_point deadline)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

Json optional_text(std::optional<std::string> const& text) { return text ? Json(*text) : Json(nullptr); }

Json callback_payload(std::optional<std::string> const& code, std::optional<std::string> const& state,
    std::optional<std::string> const& error)
{
    return Json { { "code", optional_text(code) }, { "state", optional_text(state) }, { "error", optional_text(error) } };
}

void announce(App& app, Json const& payload)
{
    // A page that cannot be told is no reason to take the program down from this thread.
    try {
        app.events().emit(CALLBACK_EVENT, payload);
    } catch (std::exception const&) {
    }
}

// Reads until the request line is complete, REQUEST_HEAD_LIMIT bytes have come or the read
// time limit has passed; a silent or failing peer gives what arrived so far.
std::string read_request_head(int connection)
{
    auto deadline = Clock::now() + READ_TIME_LIMIT;
    std::string head;
    char buffer[REQUEST_HEAD_LIMIT];
    while (head.size() < REQUEST_HEAD_LIMIT && head.find('\n') == std::string::npos) {
        pollfd readable { connection, POLLIN, 0 };
        int ready = ::poll(&readable, 1, milliseconds_until(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        ssize_t got = ::recv(connection, buffer, REQUEST_HEAD_LIMIT - head.size(), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        head.append(buffer, static_cast<size_t>(got));
    }
    return sanitize_utf8(head);
}

// Answers one connection; gives the event's payload when it carried the sign-in redirect. The
// services redirect to different paths, so only the query decides.
std::optional<Json> answer_connection(int connection, std::optional<std::string> const& expected_state)
{
    auto query = request_query(read_request_head(connection));
    auto code = query_param(query, "code");
    auto error = query_param(query, "error");
    auto state = query_param(query, "state");
    bool foreign = expected_state && state != expected_state;
    if ((!code && !error) || foreign) {
        write_http_response(connection, "404 Not Found", "");
        return std::nullopt;
    }
    write_http_response(connection, "200 OK", SUCCESS_PAGE);
    return callback_payload(code, state, error);
}

// Connections that failed before we took them; the listener itself is fine.
bool is_transient_accept_error(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED || error == EPROTO;
}

void run_loopback_listener(App& app, UniqueFd listener, ListenerOptions options, uint64_t start_number)
{
    auto deadline = Clock::now() + options.time_limit;
    while (true) {
        if (Clock::now() >= deadline) {
            if (g_latest_start.load() == start_number)
                announce(app, callback_payload(std::nullopt, std::nullopt, "timeout"));
            return;
        }
        pollfd pending { listener.get(), POLLIN, 0 };
        int ready = ::poll(&pending, 1, milliseconds_until(deadline));
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0)
            continue;
        UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.is_open()) {
            if (is_transient_accept_error(errno))
                continue;
            return;
        }
        // A browser that stops reading must not hold the listener past the read limit.
        timeval send_limit { READ_TIME_LIMIT.count(), 0 };
        ::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
        if (auto payload = answer_connection(connection.get(), options.expected_state)) {
            connection.reset();
            announce(app, *payload);
            return;
        }
    }
}

}

Result<uint16_t> start_loopback_listener(App& app, ListenerOptions options)
{
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.is_open())
        return system_error_text();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return system_error_text();
    if (::listen(listener.get(), SOMAXCONN) != 0)
        return system_error_text();
    socklen_t length = sizeof address;
    if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return system_error_text();
    // Non-blocking, so a connection that is reset between poll and accept cannot stall the loop.
    int flags = ::fcntl(listener.get(), F_GETFL);
    if (flags < 0 || ::fcntl(listener.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return system_error_text();

    uint16_t port = ntohs(address.sin_port);
    uint64_t start_number = ++g_latest_start;
    try {
        // Nothing joins the thread: it ends by itself at the redirect or at its time limit.
        std::thread(run_loopback_listener, std::ref(app), std::move(listener), std::move(options), start_number).detach();
    } catch (std::system_error const& failure) {
        return make_error(failure.what());
    }
    return port;
}

}
