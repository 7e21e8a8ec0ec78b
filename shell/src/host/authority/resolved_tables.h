#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/authority/capability.h"
#include "host/authority/command_scope.h"
#include "host/authority/permission_catalogue.h"
#include "host/result.h"

namespace orvane {

// Whether a page is the application's own content or anything else.
enum class OriginKind { Local, Remote };

// One reason a command may (or may not) run: for which pages and windows, and with which command scope.
struct Grant {
    OriginKind origin { OriginKind::Local };
    std::vector<std::string> windows;  // label patterns
    std::vector<std::string> webviews; // label patterns
    std::optional<uint64_t> scope;     // a key of ResolvedTables::command_scopes

    bool operator==(Grant const&) const = default;
};

// Capabilities resolved over the catalogues: full command names ("plugin:sql|select") to their grants.
struct ResolvedTables {
    std::map<std::string, std::vector<Grant>> allowed;
    std::map<std::string, std::vector<Grant>> denied;
    std::map<uint64_t, CommandScope> command_scopes; // numbered from 1 in order of resolution
    std::map<std::string, CommandScope> global_scopes; // by catalogue key
};

// Expands each capability's sets into permissions, in order, and each permission into grants.
Result<ResolvedTables> resolve_capabilities(CatalogueMap const& catalogues, std::span<Capability const> capabilities);

}
