#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "host/unique_fd.h"

namespace orvane::testing {

inline sockaddr_in loopback_address(uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A connection to 127.0.0.1 at the port, or a closed descriptor when nothing listens there.
inline UniqueFd connect_to(uint16_t port)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    auto address = loopback_address(port);
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        socket.reset();
    return socket;
}

// A socket listening on 127.0.0.1 at a port the system picked.
inline UniqueFd listen_on_free_port(uint16_t& port)
{
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    auto address = loopback_address(0);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(socket.get(), 8), 0);
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return socket;
}

// How many bytes sent on this loopback connection still wait unread in the other end's receive
// queue, as the kernel lists it in /proc/net/tcp; no value when that end is not listed. A test
// waits for 0 to know the peer has really taken what was sent so far.
inline std::optional<size_t> unread_by_peer(int socket)
{
    sockaddr_in own {};
    sockaddr_in peer {};
    socklen_t length = sizeof own;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&own), &length);
    length = sizeof peer;
    ::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length);
    // The peer's entry has the two addresses the other way round; the kernel prints them in hex.
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%08X:%04X %08X:%04X", peer.sin_addr.s_addr, ntohs(peer.sin_port),
        own.sin_addr.s_addr, ntohs(own.sin_port));
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        auto at = line.find(wanted);
        if (at == std::string::npos)
            continue;
        // "local remote state tx_queue:rx_queue ..."
        auto queues = line.find(':', at + std::string_view(wanted).size() + 4);
        if (queues == std::string::npos)
            return std::nullopt;
        return std::stoul(line.substr(queues + 1, 8), nullptr, 16);
    }
    return std::nullopt;
}

}
