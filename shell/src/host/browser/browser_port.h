#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "host/result.h"

namespace orvane {

struct BrowserPort {
    uint16_t port { 0 };
    // The port of the earlier runs, when it was busy and another one was taken.
    std::optional<uint16_t> busy;
};

// Listens, through `listen` (which answers the bound port), on the port the first run with this data
// folder took, so that the page keeps its origin, and with it its local storage, across restarts.
// Without one, or when it is busy, listens on a free port; the first port taken is remembered.
Result<BrowserPort> listen_on_remembered_port(std::filesystem::path const& data_dir, std::function<Result<uint16_t>(uint16_t)> const& listen);

}
