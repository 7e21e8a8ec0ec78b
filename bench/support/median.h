#pragma once

#include <algorithm>
#include <vector>

namespace orvane::bench {

// The middle of the measured values: one slow run on a busy machine does not move it.
template<typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}
