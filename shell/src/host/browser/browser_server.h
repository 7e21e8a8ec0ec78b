#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "host/event_hub.h"
#include "host/result.h"
#include "host/router.h"

namespace orvane {

// Browser mode: the router over loopback HTTP, with events as one streamed response per page.
class BrowserServer {
public:
    BrowserServer(boost::asio::io_context& io, Router& router, EventHub& events);

    // Binds 127.0.0.1 at the port (0 picks a free one) and answers the bound port.
    Result<uint16_t> listen(uint16_t port);
    void start();

    // Takes no further connection or request, and calls stopped once every request already taken
    // has been answered (or the time limit for that has passed), on the server's thread.
    void stop(std::function<void()> stopped);

    // What the connections share with the server; touched only on the server's thread.
    struct Intake {
        bool stopping { false };
        size_t unanswered { 0 };
        std::function<void()> stopped;
        void answered();
    };

private:
    boost::asio::io_context& m_io;
    Router& m_router;
    EventHub& m_events;
    std::unique_ptr<boost::asio::ip::tcp::acceptor> m_acceptor;
    std::shared_ptr<Intake> m_intake;
    std::unique_ptr<boost::asio::steady_timer> m_stop_limit;
};

}
