#include "host/runtime.h"

#include <boost/asio/post.hpp>

namespace orvane {

Runtime::Runtime()
    : m_serial_guard(boost::asio::make_work_guard(m_serial))
    , m_serial_thread([this] { m_serial.run(); })
    , m_pool(4)
{
}

Runtime::~Runtime()
{
    m_serial_guard.reset();
    m_serial.stop();
    if (m_serial_thread.joinable())
        m_serial_thread.join();
    m_pool.stop();
    m_pool.join();
}

void Runtime::run_serial(std::function<void()> work)
{
    boost::asio::post(m_serial, std::move(work));
}

void Runtime::run_on_pool(std::function<void()> work)
{
    boost::asio::post(m_pool, std::move(work));
}

}
