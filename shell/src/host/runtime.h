#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "host/blocking_pool.h"
#include "host/serial_executor.h"

namespace orvane {

// Where a command runs: one at a time with the synchronous commands, one at a time with the
// database statements, among the asynchronous tasks (which never block), on the pool for blocking
// work, or, for an answer fixed at start that needs no work at all, at once on the caller's thread,
// which spares the call two thread hops.
enum class Runs { Serial, Database, Async, Blocking, Immediate };

// Where work runs: one serial executor for the synchronous commands, so they never overlap and
// run in arrival order; a database executor of its own for the page's statements, in arrival order
// among themselves, so that a long batch of statements and a batch read of vault files overlap
// instead of waiting for each other; a small pool for asynchronous work on non-blocking I/O; and a
// blocking pool, so that waits on child processes, downloads and devices never hold up the others.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(Runtime const&) = delete;
    Runtime& operator=(Runtime const&) = delete;

    void run_serial(std::function<void()> work);
    void run_database(std::function<void()> work);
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

    // Carries out everything already handed over (serial and database queues first, then blocking
    // work), then stops the asynchronous pool. Later work runs nowhere. Called again, it does nothing.
    void shutdown();

private:
    SerialExecutor m_serial;
    SerialExecutor m_database;
    boost::asio::thread_pool m_async;
    BlockingPool m_blocking;
    std::mutex m_endings_mutex;
    std::vector<std::function<void()>> m_endings;
    std::vector<std::function<void()>> m_stop_requested;
    std::once_flag m_shutdown;
};

}
