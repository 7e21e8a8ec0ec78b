#pragma once

#include <functional>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

namespace orvane {

// One thread that runs the work handed to it one piece at a time, in the order it was handed over.
class SerialExecutor {
public:
    SerialExecutor();
    ~SerialExecutor();
    SerialExecutor(SerialExecutor const&) = delete;
    SerialExecutor& operator=(SerialExecutor const&) = delete;

    void post(std::function<void()> work);
    // Runs what was handed over to its end and joins the thread; later work runs nowhere.
    void drain();

private:
    boost::asio::io_context m_context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard;
    std::thread m_thread;
};

}
