#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>

#include "host/command.h"
#include "host/result.h"

namespace orvane {

// Browser mode's stand-in for the user at a file dialog: a file of one JSON answer a line (a path,
// a list of paths or null), taken in order, one per dialog. Without a file, or once it is used up,
// every dialog is cancelled.
class DialogScript {
public:
    explicit DialogScript(std::filesystem::path file);

    Result<Json> next_answer();

private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
    size_t m_used { 0 };
};

}
