/*
 * The constructor opens a loopback listener and starts an accepting thread, which gives each
 * accepted descriptor its own worker. A worker reads one whole request, appends it to the shared
 * log, then calls the handler with a connection over the same descriptor. One mutex guards the log
 * and the list of open descriptors, which test, acceptor and workers share. Destruction stops
 * accepting, shuts the open sockets down and waits for the workers. That does not wake a handler
 * waiting on a gate, so the test must open the gate before the server goes away.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: records each request and lets a handler write the
// raw answer, so a test can stream, stall or misbehave as it likes. One connection per request.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::testing {

struct SeenRequest {
    std::string method;
    std::string target;
    std::multimap<std::string, std::string> headers; // lower-case names
    std::string body;

    size_t count(std::string const& name) const { return headers.count(name); }
    bool has(std::string const& name) const { return count(name) != 0; }
    // The lookup is exact, so pass the name in lower case. A missing header and an empty one both
    // give an empty string; has() tells them apart.
    std::string header(std::string const& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class LocalConnection {
public:
    explicit LocalConnection(int fd)
        : m_fd(fd)
    {
    }
    // False once the peer has gone.
    bool write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            // send() may take only part of the bytes: if 4 of 10 go out, the loop comes round with
            // the other 6. MSG_NOSIGNAL turns a vanished peer into an error return instead of a
            // SIGPIPE that would end the test process.
            ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

private:
    // Borrowed from serve(), which closes it once the handler returns, so a handler must not keep
    // the connection for later.
    int m_fd;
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
        // The predicate covers spurious wake-ups and a gate opened before anyone waits.
        m_changed.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
};

class LocalServer {
public:
    using Handler = std::function<void(SeenRequest const&, LocalConnection&)>;

    // The handler runs on worker threads, several at once if requests overlap, so state it shares
    // with the test needs its own locking.
    explicit LocalServer(Handler handler)
        : m_handler(std::move(handler))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The zeroed port asks the system for a free one; getsockname() below reads back which it
        // chose.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started in the constructor body because the loop uses the mutex and lists declared after
        // the thread member, which are built by then.
        m_acceptor = std::thread([this] { accept_loop(); });
    }

    ~LocalServer()
    {
        m_stopping = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // Once the acceptor has ended no worker can be added, so the list can be walked below
        // without the lock.
        m_acceptor.join();
        {
            // The lock must be released before the joins, since each worker takes it to finish and
            // would otherwise deadlock. Shutting down makes a blocked recv() return; closing stays
            // with the worker.
            std::lock_guard lock(m_mutex);
            for (int fd : m_open_connections)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& worker : m_workers)
            worker.join();
    }

    uint16_t port() const { return m_port; }
    std::string url(std::string const& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::vector<SeenRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void accept_loop()
    {
        while (!m_stopping) {
            int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            std::lock_guard lock(m_mutex);
            m_open_connections.push_back(fd);
            m_workers.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd)
    {
        SeenRequest request;
        if (read_request(fd, request)) {
            {
                // Logged before the handler runs, so a test can see a request whose answer is
                // still being held back.
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            LocalConnection connection(fd);
            m_handler(request, connection);
        }
        // Delisting and closing share one lock, so the destructor cannot shut down a number that
        // was closed and given to another socket.
        std::lock_guard lock(m_mutex);
        m_open_connections.erase(std::remove(m_open_connections.begin(), m_open_connections.end(), fd), m_open_connections.end());
        ::close(fd);
    }

    // Returns false if the peer leaves before the blank line or before Content-Length bytes have
    // come; serve() then closes without logging or answering.
    static bool read_request(int fd, SeenRequest& request)
    {
        std::string data;
        char buffer[4096];
        size_t head_end;
        // The whole buffer is searched again after each read, so a blank line split across two
        // reads is still found.
        while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            data.append(buffer, static_cast<size_t>(n));
        }
        std::string head = data.substr(0, head_end);
        // The last read may have brought body bytes along with the head; they start after the four
        // bytes of the blank line.
        request.body = data.substr(head_end + 4);
        auto line_end = head.find("\r\n");
        auto request_line = head.substr(0, line_end);
        auto space = request_line.find(' ');
        request.method = request_line.substr(0, space);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
        // characters from index 4.
        request.target = request_line.substr(space + 1, request_line.rfind(' ') - space - 1);
        size_t position = line_end == std::string::npos ? head.size() : line_end + 2;
        while (position < head.size()) {
            auto end = head.find("\r\n", position);
            // The last header has no line break of its own, because the head was cut just before
            // it.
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
        size_t wanted = request.has("content-length") ? std::stoul(request.header("content-length")) : 0;
        while (request.body.size() < wanted) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            request.body.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    Handler m_handler;
    int m_listener { -1 };
    uint16_t m_port { 0 };
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<int> m_open_connections;
    std::vector<std::thread> m_workers;
    std::vector<SeenRequest> m_requests;
};

// A complete answer that closes the connection after it.
inline std::string plain_answer(int status, std::string const& reason, std::string const& body, std::string const& extra_headers = "")
{
    // extra_headers goes in verbatim, so each line in it must end with \r\n.
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size())
        + "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

}
