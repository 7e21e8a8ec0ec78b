#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include "host/blocking_pool.h"

namespace orvane {

// Where a command runs: one at a time with the synchronous commands, among the asynchronous tasks
// (which never block), on the pool for blocking work, or, for an answer fixed at start that needs no
// work at all, at once on the caller's thread, which spares the call two thread hops.
enum class Runs { Serial, Async, Blocking, Immediate };

// Where work runs: one serial executor for the synchronous commands, so they never overlap and
// run in arrival order; a small pool for asynchronous work on non-blocking I/O; and a blocking
// pool, so that waits on child processes, downloads and devices never hold up the other two.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(Runtime const&) = delete;
    Runtime& operator=(Runtime const&) = delete;

    void run_serial(std::function<void()> work);
    void run_async(std::function<void()> work);
    void run_blocking(std::function<void()> work);
    void run(Runs where, std::function<void()> work);

    boost::asio::thread_pool& async_pool() { return m_async; }

    // Called at exit once no command runs any more, before the asynchronous pool stops: ends what
    // would keep tasks going on it for ever (the speech session's loops).
    void before_stop(std::function<void()> ending);

    // Called as soon as a stop is asked for, while requests already taken are still being answered:
    // ends waits on the outside world (outbound requests) that would otherwise hold the exit up.
    void when_stop_requested(std::function<void()> ending);
    void stop_requested();

    // Carries out everything already handed over (serial queue first, then blocking work), then
    // stops the asynchronous pool. Later work runs nowhere. Called again, it does nothing.
    void shutdown();

private:
    boost::asio::io_context m_serial;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_serial_guard;
    std::thread m_serial_thread;
    boost::asio::thread_pool m_async;
    BlockingPool m_blocking;
    std::mutex m_endings_mutex;
    std::vector<std::function<void()>> m_endings;
    std::vector<std::function<void()>> m_stop_requested;
    std::once_flag m_shutdown;
};

}
