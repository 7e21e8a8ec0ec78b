/*
 * Reads the desktop's proxy settings from GNOME's GSettings and KDE's kioslaverc and turns each
 * into rows for display plus a DesktopProxyConfig. A reader answers nothing when its source cannot
 * be read, and a ProxySource otherwise, even if that source names no proxy.
 * read_desktop_proxy_settings then joins the rows of the sources found but takes the configuration
 * from a single one, without merging.
 */
#include "host/desktop_proxy_settings.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "host/glib_handles.h"

namespace orvane {

namespace {

constexpr char const* GNOME_SCHEMA = "org.gnome.system.proxy";
// Stands in for an empty value in the rows only; the configuration is built from the raw strings
// and never holds this text.
constexpr char const* NONE = "(없음)";

struct ProxySource {
    std::vector<KeyValue> rows;
    DesktopProxyConfig config;
};

std::string or_none(std::string const& value) { return value.empty() ? NONE : value; }

std::string host_and_port(std::string const& host, int port)
{
    // An empty host answers an empty text, which proxy_list skips. A port of 0 or below is left
    // off: "proxy.lan" with 8080 gives "proxy.lan:8080", with 0 just "proxy.lan".
    if (host.empty())
        return {};
    return port > 0 ? host + ":" + std::to_string(port) : host;
}

// Builds a proxy list from the per-scheme proxies, skipping the empty ones.
std::optional<std::string> proxy_list(std::vector<std::pair<char const*, std::string>> const& entries)
{
    std::string list;
    for (auto const& [scheme, value] : entries) {
        if (value.empty())
            continue;
        if (!list.empty())
            list += ";";
        list += std::string(scheme) + "=" + value;
    }
    // An empty list becomes nullopt rather than "", because names_a_proxy only tests whether the
    // optional is set.
    return list.empty() ? std::nullopt : std::optional(list);
}

// g_settings_new aborts the whole program when its schema is not installed, so read_gnome has to
// ask here first.
bool gnome_schema_installed()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, GNOME_SCHEMA, TRUE);
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    return true;
}

std::string settings_string(GSettings* settings, char const* key)
{
    GCharPtr value(g_settings_get_string(settings, key));
    return value ? value.get() : "";
}

std::optional<ProxySource> read_gnome(std::optional<std::filesystem::path> const& keyfile)
{
    if (!gnome_schema_installed())
        return std::nullopt;
    GObjectPtr<GSettings> settings;
    if (keyfile) {
        // The settings object takes its own reference to the backend, so this one may go at the
        // end of the block.
        GObjectPtr<GSettingsBackend> backend(g_keyfile_settings_backend_new(keyfile->c_str(), "/", nullptr));
        settings.reset(g_settings_new_with_backend(GNOME_SCHEMA, backend.get()));
    } else {
        settings.reset(g_settings_new(GNOME_SCHEMA));
    }
    // Each scheme has a child settings object of its own, with a "host" and a "port" key.
    auto scheme_proxy = [&](char const* child_name) {
        GObjectPtr<GSettings> child(g_settings_get_child(settings.get(), child_name));
        return host_and_port(settings_string(child.get(), "host"), g_settings_get_int(child.get(), "port"));
    };
    std::string mode = settings_string(settings.get(), "mode");
    std::string pac = settings_string(settings.get(), "autoconfig-url");
    std::string http = scheme_proxy("http");
    std::string https = scheme_proxy("https");
    std::string socks = scheme_proxy("socks");
    std::string ignore_hosts;
    GStrvPtr hosts(g_settings_get_strv(settings.get(), "ignore-hosts"));
    for (gchar** host = hosts.get(); host && *host; ++host)
        ignore_hosts += (ignore_hosts.empty() ? "" : ",") + std::string(*host);

    ProxySource source;
    source.rows = {
        { "gnome.mode", or_none(mode) },
        { "gnome.autoconfig-url", or_none(pac) },
        { "gnome.http", or_none(http) },
        { "gnome.https", or_none(https) },
        { "gnome.socks", or_none(socks) },
        { "gnome.ignore-hosts", or_none(ignore_hosts) },
    };
    // "auto" without a script address means WPAD. A mode other than "auto" and "manual" leaves the
    // configuration empty, although the rows still show the hosts that are stored.
    if (mode == "auto") {
        if (pac.empty())
            source.config.auto_detect = true;
        else
            source.config.auto_config_url = pac;
    } else if (mode == "manual") {
        source.config.proxy = proxy_list({ { "http", http }, { "https", https }, { "socks", socks } });
        if (!ignore_hosts.empty())
            source.config.proxy_bypass = ignore_hosts;
    }
    return source;
}

// KDE writes "http://host 8080"; the proxy list wants "http://host:8080".
std::string kde_proxy_address(std::string value)
{
    // A value without a blank, the empty one included, comes back unchanged.
    auto blank = value.rfind(' ');
    if (blank != std::string::npos)
        value = value.substr(0, blank) + ":" + value.substr(blank + 1);
    return value;
}

// Answers nothing only when the file cannot be opened; a file without the proxy group still counts
// as a source, with empty values.
std::optional<ProxySource> read_kde(std::filesystem::path const& kioslaverc)
{
    std::ifstream file(kioslaverc);
    if (!file)
        return std::nullopt;
    std::map<std::string, std::string> values;
    bool in_group = false;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Another group's header switches this off again, so keys of the same name elsewhere
            // in the file are ignored.
            in_group = line == "[Proxy Settings]";
            continue;
        }
        auto equals = line.find('=');
        if (!in_group || equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals);
        // Drop KDE's key flags such as "[$e]".
        if (auto flags = key.find('['); flags != std::string::npos)
            key.erase(flags);
        // A repeated key keeps its last value. "ProxyType[$e]=1" ends up here as "ProxyType" with
        // "1".
        values[key] = line.substr(equals + 1);
    }
    auto value = [&](char const* key) {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
    std::string type = value("ProxyType");
    std::string pac = value("Proxy Config Script");
    std::string http = kde_proxy_address(value("httpProxy"));
    std::string https = kde_proxy_address(value("httpsProxy"));
    std::string socks = kde_proxy_address(value("socksProxy"));
    std::string bypass = value("NoProxyFor");

    ProxySource source;
    // The proxy rows show the text as it stands in the file, while the configuration uses the
    // converted addresses.
    source.rows = {
        { "kioslaverc.ProxyType", or_none(type) },
        { "kioslaverc.Proxy Config Script", or_none(pac) },
        { "kioslaverc.httpProxy", or_none(value("httpProxy")) },
        { "kioslaverc.httpsProxy", or_none(value("httpsProxy")) },
        { "kioslaverc.socksProxy", or_none(value("socksProxy")) },
        { "kioslaverc.NoProxyFor", or_none(bypass) },
    };
    // 1 manual, 2 PAC script, 3 WPAD; 0 is none and 4 defers to the environment.
    if (type == "1") {
        source.config.proxy = proxy_list({ { "http", http }, { "https", https }, { "socks", socks } });
        if (!bypass.empty())
            source.config.proxy_bypass = bypass;
    } else if (type == "2" && !pac.empty()) {
        // Type 2 without a script address matches no branch and leaves the configuration empty.
        source.config.auto_config_url = pac;
    } else if (type == "3") {
        source.config.auto_detect = true;
    }
    return source;
}

}

DesktopProxySources default_desktop_proxy_sources()
{
    std::filesystem::path config_home;
    // XDG_CONFIG_HOME counts only when it is an absolute path; otherwise HOME decides. With
    // neither usable the kioslaverc path stays empty, which read_desktop_proxy_settings takes as
    // no KDE source.
    if (char const* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config_home = xdg;
    else if (char const* home = std::getenv("HOME"); home && *home)
        config_home = std::filesystem::path(home) / ".config";
    return { true, std::nullopt, config_home.empty() ? std::filesystem::path() : config_home / "kioslaverc" };
}

DesktopProxySettings read_desktop_proxy_settings(DesktopProxySources const& sources)
{
    std::vector<ProxySource> found;
    if (sources.with_gnome) {
        if (auto gnome = read_gnome(sources.gnome_keyfile))
            found.push_back(std::move(*gnome));
    }
    if (!sources.kioslaverc.empty()) {
        if (auto kde = read_kde(sources.kioslaverc))
            found.push_back(std::move(*kde));
    }

    DesktopProxySettings settings;
    if (found.empty()) {
        // The failure is reported as a row, and config stays absent, which sets this case apart
        // from a source that was read but names no proxy.
        settings.rows.push_back({ "레지스트리", "열기 실패: GNOME 프록시 설정(org.gnome.system.proxy)도 KDE 설정 파일(kioslaverc)도 없습니다" });
        return settings;
    }
    for (auto const& source : found)
        settings.rows.insert(settings.rows.end(), source.rows.begin(), source.rows.end());
    // The first source is the fallback when none names a proxy. With GNOME's mode "none" and a KDE
    // file of type 1 that has an httpProxy, the loop below replaces it with KDE's.
    settings.config = found.front().config;
    for (auto const& source : found) {
        if (source.config.names_a_proxy()) {
            settings.config = source.config;
            break;
        }
    }
    return settings;
}

}
