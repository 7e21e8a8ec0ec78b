#pragma once

#include <string>
#include <vector>

#include "host/command.h"

namespace orvane::testing {

// The member names of an object in the order they are sent.
inline std::vector<std::string> keys_of(Json const& object)
{
    std::vector<std::string> keys;
    for (auto const& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

}
