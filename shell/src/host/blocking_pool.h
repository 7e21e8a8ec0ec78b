#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace orvane {

// Threads for work that blocks (child processes, downloads, device and keyring waits). A task that
// finds no idle thread gets a new one, up to the limit, so one slow task never holds up the next.
class BlockingPool {
public:
    explicit BlockingPool(size_t thread_limit);
    ~BlockingPool();
    BlockingPool(BlockingPool const&) = delete;
    BlockingPool& operator=(BlockingPool const&) = delete;

    void post(std::function<void()> work);
    // Runs what was posted to its end and joins the threads; later posts run on the caller.
    void join();

private:
    void work_loop();

    size_t const m_thread_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    size_t m_idle { 0 };
    bool m_joining { false };
};

}
