/*
 * Works out the desktop's proxy for a URL and records the findings as rows for display. The
 * one-argument describe_system_proxy() passes the real settings and the libproxy lookup to the
 * other overload, which makes the decision. Automatic configuration is asked first if it is
 * switched on, and the fixed proxy is used whenever that yields no proxy.
 */
#include "netdiag/system_proxy.h"

#include <memory>

#include <proxy.h>

#include "netdiag/proxy_list.h"

namespace orvane::netdiag {

namespace {

constexpr char const* NONE = "(없음)";

struct ProxyFactoryFree {
    void operator()(pxProxyFactory* factory) const { px_proxy_factory_free(factory); }
};
// libproxy returns a null-terminated array of strings, and this call frees the array and its
// strings together.
struct ProxyListFree {
    void operator()(char** proxies) const { px_proxy_factory_free_proxies(proxies); }
};

}

Result<std::optional<std::string>> libproxy_proxy_for_url(std::string const& url, DesktopProxyConfig const&)
{
    // libproxy reads the desktop's configuration itself; the settings only decided that asking is worth it.
    std::unique_ptr<pxProxyFactory, ProxyFactoryFree> factory(px_proxy_factory_new());
    if (!factory)
        return make_error("libproxy 초기화 실패");
    std::unique_ptr<char*, ProxyListFree> proxies(px_proxy_factory_get_proxies(factory.get(), url.c_str()));
    if (!proxies || !proxies.get()[0])
        return make_error("libproxy 프록시 조회 실패");
    // Only the first entry is tested. A direct connection is a valid answer, so it returns an
    // empty optional and not an error.
    if (std::string_view(proxies.get()[0]) == "direct://")
        return std::optional<std::string>();
    std::string list;
    for (char** proxy = proxies.get(); *proxy; ++proxy)
        list += (list.empty() ? "" : ";") + std::string(*proxy);
    return std::optional(list);
}

SystemProxyDescription describe_system_proxy(std::string const& url)
{
    return describe_system_proxy(url, read_desktop_proxy_settings(default_desktop_proxy_sources()), libproxy_proxy_for_url);
}

SystemProxyDescription describe_system_proxy(
    std::string const& url, DesktopProxySettings settings, AutomaticProxyResolver const& resolve)
{
    SystemProxyDescription description;
    description.rows = std::move(settings.rows);
    // Without settings nothing can be decided, so effective_proxy stays empty and a row tells why.
    if (!settings.config) {
        description.rows.push_back({ "IE 프록시 설정", "조회 실패" });
        return description;
    }
    auto const& config = *settings.config;
    description.rows.push_back({ "자동 감지(WPAD)", config.auto_detect ? "켬" : "끔" });
    description.rows.push_back({ "PAC 주소", config.auto_config_url.value_or(NONE) });
    description.rows.push_back({ "고정 프록시", config.proxy.value_or(NONE) });
    if (config.proxy_bypass)
        description.rows.push_back({ "프록시 예외", *config.proxy_bypass });

    std::optional<std::string> fixed = config.proxy ? normalize_proxy_url(*config.proxy) : std::nullopt;
    bool automatic = config.auto_detect || config.auto_config_url;
    // Returning here avoids the resolver, which may block for seconds.
    if (!automatic) {
        description.rows.push_back({ "PAC/WPAD 해석", "자동 설정 없음" });
        description.effective_proxy = fixed;
        return description;
    }
    auto answer = resolve(url, config);
    // An error and a direct answer get different rows, but both leave the fixed proxy as the
    // effective one.
    if (!answer) {
        description.rows.push_back({ "PAC/WPAD 해석", answer.error().message });
        description.effective_proxy = fixed;
    } else if (!*answer) {
        description.rows.push_back({ "PAC/WPAD 해석", "직접 연결" });
        description.effective_proxy = fixed;
    } else {
        description.rows.push_back({ "PAC/WPAD 해석", **answer });
        auto normalized = normalize_proxy_url(**answer);
        // An answer that holds no usable entry falls back to the fixed proxy as well.
        description.effective_proxy = normalized ? normalized : fixed;
    }
    return description;
}

}
