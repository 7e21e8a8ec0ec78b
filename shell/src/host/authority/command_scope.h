#pragma once

#include <vector>

#include "host/command.h"

namespace orvane {

// Scope entries: what a plugin may reach (allow) and what it must not (deny), in the plugin's own terms.
struct CommandScope {
    std::vector<Json> allow;
    std::vector<Json> deny;

    bool empty() const { return allow.empty() && deny.empty(); }
    void append(CommandScope const& other)
    {
        allow.insert(allow.end(), other.allow.begin(), other.allow.end());
        deny.insert(deny.end(), other.deny.begin(), other.deny.end());
    }
    bool operator==(CommandScope const&) const = default;
};

}
