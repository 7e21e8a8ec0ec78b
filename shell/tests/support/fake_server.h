/*
 * Accepts loopback connections on a background thread and passes each socket to a worker, which
 * does the TLS handshake if a context was given, parses the request, stores a copy and then calls
 * the handler with a connection to write on. One mutex guards the stop flag, the open sockets, the
 * workers and the stored requests. Stopping works by shutting sockets down so that blocked calls
 * return, after which the threads are joined. A handler waiting on a Gate is not woken by that, so
 * a test must open the gate before the server is destroyed.
 */
#pragma once

// The one HTTP/1.1 server of the shell tests, on 127.0.0.1, plain or TLS: it records each request
// and lets a handler write the raw answer, so a test can stream, stall or misbehave as it likes.
// Each connection carries one request and is served on a thread of its own.

#include <algorithm>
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
#include <vector>

#include <arpa/inet.h>
#include <cerrno>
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
    std::multimap<std::string, std::string> headers; // lower-cased names
    std::string body;

    size_t count(std::string const& name) const { return headers.count(name); }
    bool has(std::string const& name) const { return count(name) != 0; }
    // The lookup is case-sensitive over lower-cased names, so pass "content-type", not
    // "Content-Type". An absent header and an empty one both give an empty string; has() tells
    // them apart, and count() shows a repeated header, of which this returns just one value.
    std::string header(std::string const& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// One accepted connection, plain or TLS.
class FakeConnection {
public:
    FakeConnection(int socket, SSL* tls)
        : m_socket(socket)
        , m_tls(tls)
    {
    }

    // False once the peer has gone.
    bool write(std::string_view bytes)
    {
        // One send may take only part of the bytes, so the loop drops what was accepted and goes
        // on with the rest. An empty view succeeds without touching the socket.
        while (!bytes.empty()) {
            long n = m_tls ? SSL_write(m_tls, bytes.data(), static_cast<int>(bytes.size())) : send_plain(bytes);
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

    // Called from a plain write each time the peer's side is full, before it waits for room: the
    // signal that the client has stopped taking bytes for now.
    void on_full(std::function<void()> signal) { m_on_full = std::move(signal); }

private:
    // MSG_DONTWAIT turns a full send buffer into EAGAIN instead of a silent block, which is what
    // gives on_full its moment to run. The poll then waits without a time limit; a shutdown of the
    // socket also ends it, and the next send reports the error. The result may be less than the
    // whole view, which write() handles.
    long send_plain(std::string_view bytes)
    {
        while (true) {
            ssize_t n = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return n;
            if (m_on_full)
                m_on_full();
            pollfd room { m_socket, POLLOUT, 0 };
            if (::poll(&room, 1, -1) < 0 && errno != EINTR)
                return -1;
        }
    }

    // Both handles are borrowed: serve() frees the TLS object and forget() closes the socket once
    // the handler has returned, so a handler must not keep the connection. A null TLS pointer
    // means plain traffic.
    int m_socket;
    SSL* m_tls;
    std::function<void()> m_on_full;
};

// A one-way gate a handler waits on and the test opens.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        // The flag is tested before sleeping, so a wait that begins after open() returns at once,
        // and a spurious wakeup goes back to sleep.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
};

// A complete answer that closes the connection after it; without `declare_length` the body runs to
// the end of the connection.
inline std::string http_response(int status, std::string const& reason, std::string const& body,
    std::string const& extra_headers = "", bool declare_length = true)
{
    // The extra headers are inserted as they are, so each must bring its own line ending. For 200,
    // "OK" and the body "hi" the result is the status line, "Content-Length: 2", "Connection:
    // close", a blank line and "hi".
    std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + extra_headers;
    if (declare_length)
        response += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return response + "Connection: close\r\n\r\n" + body;
}

class FakeServer {
public:
    using Handler = std::function<void(FakeRequest const&, FakeConnection&)>;

    // The TLS context is borrowed and must outlive the server; null selects plain HTTP.
    explicit FakeServer(Handler handler, SSL_CTX* tls = nullptr)
        : m_handler(std::move(handler))
        , m_tls(tls)
    {
        // A client that gave up must not kill the test when the server writes to it over TLS.
        ::signal(SIGPIPE, SIG_IGN);
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The port stays 0 here, so the kernel picks a free one at bind and getsockname reads it
        // back into the same structure.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, because the accept loop uses the listener at once.
        m_acceptor = std::thread([this] { accept_loop(); });
    }

    // The order matters. The flag and the shutdowns happen under the lock, which is released
    // before joining because workers need it in forget(). The accept thread is joined first, so no
    // worker can be added while the list is walked without the lock.
    ~FakeServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            for (int fd : m_open_connections)
                ::shutdown(fd, SHUT_RDWR);
        }
        m_stopped.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        m_acceptor.join();
        ::close(m_listener);
        for (auto& worker : m_workers)
            worker.join();
    }

    uint16_t port() const { return m_port; }
    std::string url(std::string const& path) const
    {
        return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Gives a copy taken under the lock, so a test can inspect it while workers go on recording.
    std::vector<FakeRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // Waits up to the limit inside a handler, ending early when the server stops.
    void pause(std::chrono::milliseconds limit)
    {
        // Waiting releases the mutex, so other connections are still accepted and recorded while a
        // handler pauses.
        std::unique_lock lock(m_mutex);
        m_stopped.wait_for(lock, limit, [this] { return m_stopping; });
    }

    // A port on which nothing listens.
    static uint16_t closed_port()
    {
        // Binding to port 0 makes the kernel choose a free port; the probe never listens and is
        // closed before the number is returned.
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
    void accept_loop()
    {
        while (true) {
            int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            // Checking the flag and adding the socket under one lock leaves no gap: either the
            // destructor finds the socket in the list and shuts it down, or this thread sees the
            // flag and closes it here.
            std::lock_guard lock(m_mutex);
            if (m_stopping) {
                ::close(fd);
                return;
            }
            m_open_connections.push_back(fd);
            m_workers.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        SSL* tls = nullptr;
        if (m_tls) {
            tls = SSL_new(m_tls);
            SSL_set_fd(tls, fd);
            // A failed handshake, such as a client that rejects the certificate, ends here:
            // nothing is recorded and the handler is not called.
            if (SSL_accept(tls) != 1) {
                SSL_free(tls);
                tls = nullptr;
                forget(fd);
                return;
            }
        }
        FakeConnection connection(fd, tls);
        if (auto request = read_request(connection)) {
            {
                // Recorded before the handler runs, so a test can see the request while its answer
                // is still stalled or streaming.
                std::lock_guard lock(m_mutex);
                m_requests.push_back(*request);
            }
            m_handler(*request, connection);
        }
        if (tls) {
            // Sends the TLS close notice before the socket goes, which lets a client tell the
            // proper end of a body without a declared length from a cut connection.
            SSL_shutdown(tls);
            SSL_free(tls);
        }
        forget(fd);
    }

    void forget(int fd)
    {
        std::lock_guard lock(m_mutex);
        // Removal and close share the lock with the destructor, so it cannot shut down a
        // descriptor number that was already closed and given to something else.
        m_open_connections.erase(std::remove(m_open_connections.begin(), m_open_connections.end(), fd), m_open_connections.end());
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    // Gives no value when the peer closes or fails before the blank line or before the full
    // declared body has arrived; serve() then skips both recording and handler.
    static std::optional<FakeRequest> read_request(FakeConnection& connection)
    {
        std::string data;
        char buffer[4096];
        size_t head_end;
        while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
            long n = connection.read(buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            data.append(buffer, static_cast<size_t>(n));
        }
        FakeRequest request;
        std::string head = data.substr(0, head_end);
        // The reads that found the blank line may have brought the start of the body along, so
        // those bytes are kept.
        request.body = data.substr(head_end + 4);
        auto line_end = head.find("\r\n");
        auto request_line = head.substr(0, line_end);
        auto first_blank = request_line.find(' ');
        request.method = request_line.substr(0, first_blank);
        // Takes what lies between the first and the last blank. In "GET /a HTTP/1.1" these are at
        // 3 and 6, so 6 - 3 - 1 = 2 characters from position 4 give "/a".
        request.target = request_line.substr(first_blank + 1, request_line.rfind(' ') - first_blank - 1);
        // Without header lines there is no line break in the head, and starting at its end skips
        // the loop.
        size_t position = line_end == std::string::npos ? head.size() : line_end + 2;
        while (position < head.size()) {
            auto end = head.find("\r\n", position);
            if (end == std::string::npos)
                end = head.size();
            auto line = head.substr(position, end - position);
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
                auto value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                request.headers.emplace(name, value);
            }
            position = end + 2;
        }
        // Only a declared length makes it read further; without one, no more is read after the
        // head.
        size_t wanted = request.has("content-length") ? std::stoul(request.header("content-length")) : 0;
        while (request.body.size() < wanted) {
            long n = connection.read(buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            request.body.append(buffer, static_cast<size_t>(n));
        }
        return request;
    }

    Handler m_handler;
    SSL_CTX* m_tls;
    int m_listener { -1 };
    uint16_t m_port { 0 };
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stopping { false };
    std::vector<int> m_open_connections;
    // Finished threads stay here until the destructor joins them.
    std::vector<std::thread> m_workers;
    std::vector<FakeRequest> m_requests;
};

}
