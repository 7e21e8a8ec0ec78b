#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets/asset_lookup.h"
#include "host/authority/command_authority.h"
#include "host/command.h"
#include "host/result.h"
#include "host/window/window_config.h"

namespace orvane {

// Everything compiled in that start-up hands to the shell: identity, the window, security policy,
// permissions, plugin settings and the page's assets.
struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string dev_url;
    WindowConfig main_window;
    ContentSecurityPolicy csp;
    ContentSecurityPolicy dev_csp;
    std::vector<std::string> csp_frozen_directives;
    std::vector<std::string> asset_scope_patterns;
    Json plugin_config;
    std::string_view window_icon_rgba; // 32 x 32, 8-bit RGBA
    std::unique_ptr<AssetLookup> assets;
    CommandAuthority authority;
};

Result<AppContext> build_app_context(EmbeddedAssets const& assets);

// Builds the context on its own named thread with an 8 MiB stack, as the context is large.
Result<AppContext> build_app_context_on_builder_thread();

}
