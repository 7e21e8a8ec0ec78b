#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/command.h"

namespace orvane {

// The scope entries a granted plugin command runs with.
struct CommandScope {
    std::vector<Json> allow;
    std::vector<Json> deny;
};

// Decides which plugin commands the main window's page may run.
class CommandAuthority {
public:
    // The main window's resolved table, built from the compiled-in permission catalogues.
    static CommandAuthority for_main_window();

    // The command's scope when it is allowed, nothing when it is refused.
    std::optional<CommandScope> allowed(std::string const& plugin_command) const;

private:
    struct Entry {
        std::string command;
        CommandScope scope;
    };
    std::vector<Entry> m_allowed;
};

}
