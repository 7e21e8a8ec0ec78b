#include "host/blocking_pool.h"

namespace orvane {

BlockingPool::BlockingPool(size_t thread_limit)
    : m_thread_limit(thread_limit)
{
}

BlockingPool::~BlockingPool() { join(); }

void BlockingPool::post(std::function<void()> work)
{
    std::unique_lock lock(m_mutex);
    if (m_joining) {
        // Posted by a task that is finishing at exit: still carried out, on the thread that posts it.
        lock.unlock();
        work();
        return;
    }
    m_queue.push_back(std::move(work));
    if (m_queue.size() <= m_idle || m_threads.size() >= m_thread_limit) {
        m_wake.notify_one();
        return;
    }
    try {
        m_threads.emplace_back([this] { work_loop(); });
    } catch (std::system_error const&) {
        // Out of threads: a busy one takes the task later, or, with none at all, the caller runs it.
        if (!m_threads.empty())
            return;
        work = std::move(m_queue.back());
        m_queue.pop_back();
        lock.unlock();
        work();
    }
}

void BlockingPool::join()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        m_joining = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (auto& thread : threads)
        thread.join();
}

void BlockingPool::work_loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return !m_queue.empty() || m_joining; });
        --m_idle;
        if (m_queue.empty())
            return;
        auto work = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        work();
        lock.lock();
    }
}

}
