/*
 * Runs a complete browser-mode server inside the test process and speaks HTTP to it over plain
 * sockets. LoopbackShell wires context, App and Router together, listens, then drives the
 * io_context on a thread of its own, while the free functions act as the client on the test's
 * thread. send_request connects, pushes the bytes with send_all and hands the socket to
 * read_answer, which returns what arrived. A failed connection or send gives an empty RawAnswer
 * with status 0.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <poll.h>
#include <sys/socket.h>

#include "host/app.h"
#include "host/browser/browser_server.h"
#include "host/plugins/app_plugin.h"
#include "host/router.h"
#include "host/unique_fd.h"
#include "lib/app_context.h"
#include "lib/dispatcher.h"
#include "stt/rt_state.h"
#include "support/loopback_socket.h"
#include "support/temp_folder.h"

namespace orvane::testing {

// The real browser-mode server on 127.0.0.1 with the program's own commands and the app plugin,
// guarded as a run of the program guards it.
class LoopbackShell {
public:
    static constexpr char const* TOKEN = "5f0c2a9e81d34b7f96e0a4c3b2d1e8f75f0c2a9e81d34b7f96e0a4c3b2d1e8f7";

    LoopbackShell()
        : m_context(std::make_unique<AppContext>(std::move(*build_app_context(embedded_assets()))))
        , m_app(std::make_unique<App>(m_folder.app_paths()))
        , m_router(std::make_unique<Router>(*m_app, *m_context->assets, m_context->authority, RequestGuard {}))
        , m_server(m_io, *m_router, m_app->events())
    {
        // Port 0 lets the system pick a free port. The guard names host and port, so it can only
        // be set once listen has answered.
        m_port = *m_server.listen(0);
        m_router->set_guard({ TOKEN, host(), "http://" + host() });
        register_app_plugin(m_router->plugins(), m_context->product_name, m_context->version);
        m_router->set_own_commands([this](CommandRequest request, Responder responder) {
            return invoke_dispatcher(*m_app, m_state, std::move(request), std::move(responder));
        });
        m_server.start();
        // Started last, so the guard, the plugin and the command handler are in place before any
        // server handler runs.
        m_thread = std::thread([this] { m_io.run(); });
    }

    ~LoopbackShell()
    {
        // stop makes run() return, without which join would wait forever. The runtime shuts down
        // after the server thread has ended, while the members its tasks use still exist.
        m_io.stop();
        m_thread.join();
        m_app->runtime().shutdown();
    }

    uint16_t port() const { return m_port; }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
    std::string origin() const { return "http://" + host(); }
    App& app() { return *m_app; }
    TempFolder const& folder() const { return m_folder; }

private:
    // The order matters: members are built downwards and destroyed upwards, so the server goes
    // before the io_context and router it refers to.
    TempFolder m_folder;
    stt::RtState m_state; // outlives the runtime's tasks
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<App> m_app;
    std::unique_ptr<Router> m_router;
    boost::asio::io_context m_io;
    BrowserServer m_server;
    uint16_t m_port { 0 };
    std::thread m_thread;
};

struct RawAnswer {
    int status { 0 }; // 0: the connection closed or stayed silent
    std::string text; // status line, headers and whatever body came
};

// Reads one answer: the head, then the body its Content-Length names, within the wait.
inline RawAnswer read_answer(int socket, int wait_ms = 15000)
{
    RawAnswer answer;
    size_t wanted = std::string::npos;
    for (;;) {
        if (auto head_end = answer.text.find("\r\n\r\n"); head_end != std::string::npos && wanted == std::string::npos) {
            std::sscanf(answer.text.c_str(), "HTTP/%*d.%*d %d", &answer.status);
            auto length_at = answer.text.find("Content-Length: ");
            // The header name with its colon and space is 16 characters. If it is absent, find
            // gives npos, which is not below head_end, so the length is 0. With head_end 60 and
            // length 5, wanted is 69.
            size_t length = length_at < head_end ? std::stoul(answer.text.substr(length_at + 16)) : 0;
            wanted = head_end + 4 + length;
        }
        if (answer.text.size() >= wanted)
            return answer;
        pollfd ready { socket, POLLIN, 0 };
        char buffer[16384];
        // The wait applies to each poll, so an answer arriving in pieces may take longer in total.
        if (::poll(&ready, 1, wait_ms) <= 0)
            return answer;
        auto n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return answer;
        answer.text.append(buffer, static_cast<size_t>(n));
    }
}

inline bool send_all(int socket, std::string_view bytes)
{
    while (!bytes.empty()) {
        // With MSG_NOSIGNAL a closed peer makes send fail instead of raising SIGPIPE, which would
        // end the test process.
        auto n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// One request on a fresh connection.
inline RawAnswer send_request(uint16_t port, std::string const& request)
{
    auto socket = connect_to(port);
    if (!socket.is_open() || !send_all(socket.get(), request))
        return {};
    return read_answer(socket.get());
}

}
