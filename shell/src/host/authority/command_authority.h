#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/authority/command_scope.h"
#include "host/authority/permission_catalogue.h"
#include "host/authority/resolved_tables.h"
#include "host/result.h"

namespace orvane {

// The program opens this one window; both transports serve its page.
inline constexpr char const* MAIN_WINDOW_LABEL = "main";

// Who sent a command: which kind of page, in which window.
struct CommandCaller {
    OriginKind origin { OriginKind::Local };
    std::string window_label { MAIN_WINDOW_LABEL };
};

// Decides which commands a page may run, from the compiled-in catalogues and capabilities.
// Refuses everything until built; the tables never change once built.
class CommandAuthority {
public:
    CommandAuthority() = default;
    CommandAuthority(CatalogueMap catalogues, ResolvedTables tables);

    // The main window's tables from the compiled-in data; fails only on a fault in that data.
    static Result<CommandAuthority> load_main_window();
    // The same where failing is not an option: the tests hold the data valid, so a fault aborts.
    static CommandAuthority for_main_window();

    // The scope a command runs with (command scopes of its grants, then its plugin's global scope),
    // or nothing when it must not run. The program's own commands run for local pages unchecked.
    std::optional<CommandScope> check(std::string const& command, CommandCaller const& caller) const;
    // check() for the main window's own page.
    std::optional<CommandScope> allowed(std::string const& plugin_command) const;

    ResolvedTables const& tables() const;
    CatalogueMap const& catalogues() const;

private:
    struct Data {
        CatalogueMap catalogues;
        ResolvedTables tables;
    };
    std::shared_ptr<Data const> m_data;
};

}
