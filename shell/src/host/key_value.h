#pragma once

#include <string>

namespace orvane {

// One labelled row of the diagnosis report.
struct KeyValue {
    std::string key;
    std::string value;

    bool operator==(KeyValue const&) const = default;
};

}
