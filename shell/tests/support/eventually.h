#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace orvane::testing {

// How long a test waits for something before it fails; generous, so a loaded 2-core machine only
// makes the wait longer.
inline constexpr std::chrono::milliseconds WAIT_LIMIT { 30'000 };

// Polls until the condition holds. Once the limit passes it fails naming what it waited for, so a
// slow machine never turns a wait into a wrong assertion further on.
inline ::testing::AssertionResult eventually(std::string const& what, std::function<bool()> const& condition,
    std::chrono::milliseconds limit = WAIT_LIMIT)
{
    auto give_up = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= give_up)
            return ::testing::AssertionFailure() << "waited " << limit.count() << " ms for " << what;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionSuccess();
}

}
