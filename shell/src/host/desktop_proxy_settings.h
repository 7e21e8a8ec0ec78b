#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/key_value.h"

namespace orvane {

// The desktop's proxy configuration in the shape the description works from.
struct DesktopProxyConfig {
    bool auto_detect { false };                 // WPAD
    std::optional<std::string> auto_config_url; // PAC
    std::optional<std::string> proxy;           // a proxy list, "http=h:p;https=h:p;socks=h:p"
    std::optional<std::string> proxy_bypass;

    bool names_a_proxy() const { return auto_detect || auto_config_url || proxy; }
};

struct DesktopProxySettings {
    std::vector<KeyValue> rows;               // the raw settings, shown only
    std::optional<DesktopProxyConfig> config; // absent when no desktop source could be read
};

// Where the settings come from. GNOME's are read through GSettings when the schema is installed,
// from the user's settings database or, when a keyfile is named, from that file instead.
struct DesktopProxySources {
    bool with_gnome { true };
    std::optional<std::filesystem::path> gnome_keyfile;
    std::filesystem::path kioslaverc; // empty: no KDE settings
};

DesktopProxySources default_desktop_proxy_sources();

// GNOME first, then KDE. The configuration is the first source's that names a proxy, else the
// first readable source's.
DesktopProxySettings read_desktop_proxy_settings(DesktopProxySources const& sources);

}
