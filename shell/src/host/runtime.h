#pragma once

#include <functional>
#include <memory>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

namespace orvane {

// The shell's two places to run work: one serial executor for the synchronous commands, so they
// never overlap and run in arrival order, and a pool for asynchronous commands and blocking work.
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(Runtime const&) = delete;
    Runtime& operator=(Runtime const&) = delete;

    void run_serial(std::function<void()> work);
    void run_on_pool(std::function<void()> work);

    boost::asio::thread_pool& pool() { return m_pool; }

private:
    boost::asio::io_context m_serial;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_serial_guard;
    std::thread m_serial_thread;
    boost::asio::thread_pool m_pool;
};

}
