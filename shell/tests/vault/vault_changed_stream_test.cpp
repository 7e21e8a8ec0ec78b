/*
 * Runs the browser server on a loopback port and checks that a file written into the vault from
 * outside arrives on an HTTP client's event stream. The server's io_context runs on its own
 * thread, while the test thread writes the file and reads the socket with blocking calls. The port
 * is known only after listen, so the guard, which holds the host and origin with that port, is set
 * after it and before the server starts.
 */
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "host/assets/asset_lookup.h"
#include "host/browser/browser_server.h"
#include "host/router.h"
#include "lib/setup.h"
#include "support/temp_app.h"

namespace orvane {
namespace {

using orvane::testing::TempApp;
using orvane::testing::write_file;

// The page's side of the event stream: one loopback connection reading server-sent events.
class EventStreamClient {
public:
    EventStreamClient(uint16_t port, std::string const& token)
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // An idle stream makes recv return -1 after one second, so wait_for gets back to its
        // deadline check instead of blocking.
        timeval timeout { 1, 0 };
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        std::string request = "GET /__ipc/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Orvane-Token: " + token + "\r\n\r\n";
        m_connected = m_connected && ::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    }
    ~EventStreamClient() { ::close(m_fd); }

    // Reads until the text has arrived or the deadline passes.
    bool wait_for(std::string const& text, std::chrono::seconds deadline = std::chrono::seconds(15))
    {
        auto until = std::chrono::steady_clock::now() + deadline;
        // The search covers everything received since the connection opened, so text split over
        // two reads is still found, and text that came before the call counts at once.
        while (m_connected && m_received.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
            char buffer[4096];
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero means the peer closed the stream; a negative result, such as the timeout, loops
            // on until the deadline.
            if (n == 0)
                break;
            if (n > 0)
                m_received.append(buffer, static_cast<size_t>(n));
        }
        return m_received.find(text) != std::string::npos;
    }

    std::string const& received() const { return m_received; }

private:
    int m_fd;
    bool m_connected { false };
    std::string m_received;
};

TEST(VaultChangedStream, AnOutsideEditReachesThePageAsVaultChanged)
{
    TempApp temp;
    App& app = temp.app();
    boost::asio::io_context io;
    AssetLookup assets(embedded_assets(), std::nullopt);
    Router router(app, assets, CommandAuthority::for_main_window(), RequestGuard {});
    BrowserServer server(io, router, app.events());
    auto port = server.listen(0);
    ASSERT_TRUE(port) << port.error().message;
    std::string const host = "127.0.0.1:" + std::to_string(*port);
    router.set_guard({ "test-token", host, "http://" + host });
    server.start();
    std::thread transport([&io] { io.run(); });

    setup_app(app);
    {
        EventStreamClient page(*port, "test-token");
        // Waits for the stream's opening line before touching the vault, so the event can't be
        // sent before this page is listening.
        ASSERT_TRUE(page.wait_for(": connected")) << page.received();
        write_file(temp.vault() / "notes/폴더/from-outside.md", "typed in another editor");
        EXPECT_TRUE(page.wait_for(R"("event":"vault-changed")")) << page.received();
        EXPECT_TRUE(page.wait_for(R"("notes/폴더/from-outside.md")")) << page.received();
    }
    // Makes run return so that join can finish; the inner scope has closed the client by then.
    io.stop();
    transport.join();
}

}
}
