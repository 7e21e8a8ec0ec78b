#pragma once

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::testing {

struct FakeRequest {
    std::string method;
    std::string target; // as sent: a path, or an absolute URL when sent to a proxy
    std::map<std::string, std::string> headers; // lower-cased names
};

// One accepted connection, plain or TLS.
class FakeConnection {
public:
    FakeConnection(int socket, SSL* tls)
        : m_socket(socket)
        , m_tls(tls)
    {
    }

    bool write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            long n = m_tls ? SSL_write(m_tls, bytes.data(), static_cast<int>(bytes.size()))
                           : ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    long read(char* buffer, size_t size)
    {
        return m_tls ? SSL_read(m_tls, buffer, static_cast<int>(size)) : ::recv(m_socket, buffer, size, 0);
    }

private:
    int m_socket;
    SSL* m_tls;
};

inline std::string http_response(int status, std::string const& reason, std::string const& body,
    std::string const& extra_headers = "", bool declare_length = true)
{
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + extra_headers;
    if (declare_length)
        response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return response + "Connection: close\r\n\r\n" + body;
}

// An HTTP server on 127.0.0.1 for one test. Connections are served one after another on the
// server's own thread; the handler answers through the connection, which closes afterwards.
class FakeServer {
public:
    using Handler = std::function<void(FakeRequest const&, FakeConnection&)>;

    explicit FakeServer(Handler handler, SSL_CTX* tls = nullptr)
        : m_handler(std::move(handler))
        , m_tls(tls)
    {
        // A client that gave up must not kill the test when the server writes to it.
        ::signal(SIGPIPE, SIG_IGN);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~FakeServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stopped.notify_all();
        m_thread.join();
        ::close(m_listener);
    }

    uint16_t port() const { return m_port; }
    int requests() const { return m_requests.load(); }

    // Waits up to the limit inside a handler, ending early when the server stops.
    void pause(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_mutex);
        m_stopped.wait_for(lock, limit, [this] { return m_stopping; });
    }

    // A port on which nothing listens.
    static uint16_t closed_port()
    {
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }

private:
    bool stopping()
    {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    void serve()
    {
        while (!stopping()) {
            pollfd ready { m_listener, POLLIN, 0 };
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            timeval limit { 5, 0 };
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            SSL* tls = nullptr;
            if (m_tls) {
                tls = SSL_new(m_tls);
                SSL_set_fd(tls, client);
                if (SSL_accept(tls) != 1) {
                    SSL_free(tls);
                    ::close(client);
                    continue;
                }
            }
            FakeConnection connection(client, tls);
            if (auto request = read_request(connection)) {
                ++m_requests;
                m_handler(*request, connection);
            }
            if (tls) {
                SSL_shutdown(tls);
                SSL_free(tls);
            }
            ::shutdown(client, SHUT_RDWR);
            ::close(client);
        }
    }

    static std::optional<FakeRequest> read_request(FakeConnection& connection)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            long n = connection.read(buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            head.append(buffer, static_cast<size_t>(n));
        }
        FakeRequest request;
        auto line_end = head.find("\r\n");
        auto request_line = head.substr(0, line_end);
        auto first_blank = request_line.find(' ');
        auto second_blank = request_line.find(' ', first_blank + 1);
        request.method = request_line.substr(0, first_blank);
        request.target = request_line.substr(first_blank + 1, second_blank - first_blank - 1);
        size_t at = line_end + 2;
        while (true) {
            auto end = head.find("\r\n", at);
            if (end == at || end == std::string::npos)
                break;
            auto line = head.substr(at, end - at);
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                auto value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                request.headers[name] = value;
            }
            at = end + 2;
        }
        return request;
    }

    Handler m_handler;
    SSL_CTX* m_tls;
    int m_listener { -1 };
    uint16_t m_port { 0 };
    std::atomic<int> m_requests { 0 };
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping { false };
    std::thread m_thread;
};

}
