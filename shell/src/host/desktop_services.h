#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/command.h"
#include "host/result.h"

namespace orvane {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions; // without the dot
};

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind { Kind::Open };
    std::optional<std::string> title;
    std::optional<std::string> default_path; // a folder, a file, or (for save) just a name
    std::vector<FileFilter> filters;
    bool multiple { false };  // open only
    bool directory { false }; // open only: choose folders
};

// Called once with the chosen path, a list of paths (open with multiple) or null when cancelled.
using FileDialogDone = std::function<void(Result<Json>)>;
using FileDialogHandler = std::function<void(FileDialogRequest, FileDialogDone)>;

// Called once with the clipboard's text, or nothing when it holds none.
using ClipboardTextDone = std::function<void(std::optional<std::string>)>;
using ClipboardTextReader = std::function<void(ClipboardTextDone)>;

}
