#include "host/serial_executor.h"

#include <boost/asio/post.hpp>

namespace orvane {

SerialExecutor::SerialExecutor()
    : m_guard(boost::asio::make_work_guard(m_context))
    , m_thread([this] { m_context.run(); })
{
}

SerialExecutor::~SerialExecutor() { drain(); }

void SerialExecutor::post(std::function<void()> work)
{
    boost::asio::post(m_context, std::move(work));
}

void SerialExecutor::drain()
{
    // Without its guard the loop runs what is queued and then returns.
    m_guard.reset();
    if (m_thread.joinable())
        m_thread.join();
}

}
