#pragma once

#include <algorithm>
#include <vector>

namespace orvane::bench {

// The middle of the measured values: one slow run on a busy machine does not move it.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}
