#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets/embedded_assets.h"
#include "host/authority/command_scope.h"
#include "host/result.h"

namespace orvane {

// A permission or set named by a capability, with the scope entries given along with it.
struct CapabilityPermission {
    std::string name; // qualified: "sql:allow-execute", "core:default"
    CommandScope scope;
};

// Binds permissions to windows of the application's own pages.
struct Capability {
    std::string identifier;
    std::string description;
    std::vector<std::string> windows;  // label patterns
    std::vector<std::string> webviews; // label patterns
    std::vector<CapabilityPermission> permissions;
};

// The main window's capability, and beside it what this platform's own plugins add.
inline constexpr std::string_view CAPABILITY_FOLDER = "permissions/capabilities/";
inline constexpr std::string_view PLATFORM_CAPABILITY_FOLDER = "permissions/platform/capabilities/";

Result<Capability> parse_capability(Json const& document);

// Every "*.json" below the folders, folder by folder, each in name order.
Result<std::vector<Capability>> load_capabilities(std::span<EmbeddedFile const> files, std::initializer_list<std::string_view> folders);

}
