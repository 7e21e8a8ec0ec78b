#include "host/runtime.h"

#include <boost/asio/post.hpp>

namespace orvane {

namespace {

// Asynchronous work only waits on sockets and timers, so a few threads carry all of it.
constexpr unsigned ASYNC_THREADS = 4;
// Each blocking task may hold a thread for minutes (a git run); this many can run side by side.
constexpr size_t BLOCKING_THREAD_LIMIT = 64;

}

Runtime::Runtime()
    : m_serial_guard(boost::asio::make_work_guard(m_serial))
    , m_serial_thread([this] { m_serial.run(); })
    , m_async(ASYNC_THREADS)
    , m_blocking(BLOCKING_THREAD_LIMIT)
{
}

Runtime::~Runtime() { shutdown(); }

void Runtime::run_serial(std::function<void()> work)
{
    boost::asio::post(m_serial, std::move(work));
}

void Runtime::run_async(std::function<void()> work)
{
    boost::asio::post(m_async, std::move(work));
}

void Runtime::run_blocking(std::function<void()> work)
{
    m_blocking.post(std::move(work));
}

void Runtime::run(Runs where, std::function<void()> work)
{
    switch (where) {
    case Runs::Serial:
        return run_serial(std::move(work));
    case Runs::Async:
        return run_async(std::move(work));
    case Runs::Blocking:
        return run_blocking(std::move(work));
    case Runs::Immediate:
        return work();
    }
}

void Runtime::before_stop(std::function<void()> ending)
{
    std::lock_guard lock(m_endings_mutex);
    m_endings.push_back(std::move(ending));
}

void Runtime::when_stop_requested(std::function<void()> ending)
{
    std::lock_guard lock(m_endings_mutex);
    m_stop_requested.push_back(std::move(ending));
}

void Runtime::stop_requested()
{
    std::vector<std::function<void()>> endings;
    {
        std::lock_guard lock(m_endings_mutex);
        endings.swap(m_stop_requested);
    }
    for (auto& ending : endings)
        ending();
}

void Runtime::shutdown()
{
    std::call_once(m_shutdown, [this] {
        // Without its guard the serial loop runs what is queued and then returns.
        m_serial_guard.reset();
        if (m_serial_thread.joinable())
            m_serial_thread.join();
        m_blocking.join();
        std::vector<std::function<void()>> endings;
        {
            std::lock_guard lock(m_endings_mutex);
            endings.swap(m_endings);
        }
        for (auto& ending : endings)
            ending();
        m_async.stop();
        m_async.join();
    });
}

}
