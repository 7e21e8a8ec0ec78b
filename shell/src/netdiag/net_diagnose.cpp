/*
 * Builds a JSON report on how a server answers over different proxy routes. diagnose() cleans the
 * address, asks the setup's callback for the system proxy, then runs its probes one after another,
 * each with a client built for one proxy mode. A failed probe becomes a row in the report and does
 * not end the run; a bad address or a lookup that throws a std::exception gives an error instead.
 */
#include "netdiag/net_diagnose.h"

#include <sys/utsname.h>

#include "host/compiled_config.h"
#include "host/net/status_reason.h"
#include "host/proxy_environment.h"
#include "netdiag/proxy_list.h"
#include "update/update_endpoint.h"

namespace orvane::netdiag {

namespace {

constexpr char const* USER_AGENT = "Orvane Note netdiag";
constexpr char const* PUBLIC_IP_URL = "https://api.ipify.org/";

// Bytes are read as unsigned, so UTF-8 bytes from 0x80 up fail the upper bound instead of turning
// negative. Empty text passes.
bool is_visible_ascii_or_tab(std::string const& text)
{
    for (unsigned char c : text) {
        if (c != '\t' && (c < 0x20 || c > 0x7E))
            return false;
    }
    return true;
}

Result<net::HttpClient> probe_client(DiagnosisSetup const& setup, net::ProxyMode mode, std::string proxy = {})
{
    return net::HttpClient::build({ USER_AGENT, setup.timeout, mode, std::move(proxy) });
}

Json key_values_json(std::vector<KeyValue> const& rows)
{
    auto list = Json::array();
    for (auto const& row : rows)
        list.push_back({ { "key", row.key }, { "value", mask_proxy_credentials(row.value) } });
    return list;
}

}

ProbeResult run_probe(std::string name, Result<net::HttpClient> const& client, std::string url)
{
    // The caller has already built the client, so the time covers the request but not the setup.
    auto started = std::chrono::steady_clock::now();
    // url is moved into the result here, so the request below has to use result.url.
    ProbeResult result { std::move(name), std::move(url) };
    if (!client) {
        result.detail = "클라이언트 생성 실패: " + client.error().message;
    } else if (auto head = client->fetch_head(result.url); !head) {
        result.detail = head.error().message;
    } else {
        // A 404 leaves ok false, but its status still goes into the detail.
        result.ok = head->status >= 200 && head->status <= 299;
        result.detail = "HTTP " + net::status_with_reason(head->status);
        if (head->content_length)
            result.detail += ", " + std::to_string(*head->content_length) + " bytes";
        // A via value with control or non-ASCII bytes is left out whole, not cleaned up.
        if (head->via && is_visible_ascii_or_tab(*head->via))
            result.detail += " (via: " + *head->via + ")";
    }
    auto elapsed = std::chrono::steady_clock::now() - started;
    result.elapsed_ms = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    return result;
}

std::vector<KeyValue> proxy_env_entries()
{
    static char const* const NAMES[] = { "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy",
        "NO_PROXY", "no_proxy" };
    std::vector<KeyValue> entries;
    for (auto const* name : NAMES) {
        if (auto value = ProxyEnvironment::process().get(name))
            entries.push_back({ name, *value });
    }
    return entries;
}

DiagnosisSetup default_diagnosis_setup()
{
    DiagnosisSetup setup;
    setup.describe_proxy = [](std::string const& base) { return describe_system_proxy(base); };
    utsname system {};
    // Gives for example "linux x86_64", or "linux unknown" when uname fails.
    setup.platform = std::string("linux ") + (::uname(&system) == 0 ? system.machine : "unknown");
    setup.app_version = compiled_config().at("version").get<std::string>();
    setup.public_ip_url = PUBLIC_IP_URL;
    return setup;
}

Result<Json> diagnose(DiagnosisSetup const& setup, std::string const& url)
{
    auto base = update::clean_base(url);
    // The test is case-sensitive and sees the cleaned address, not the one the user typed.
    if (base.rfind("https://", 0) != 0 && base.rfind("http://", 0) != 0)
        return make_error("서버 주소는 http(s):// 로 시작해야 합니다");
    auto probe_url = update::update_endpoint(base);

    SystemProxyDescription proxy;
    // An unset callback ends up in the handler too, because calling an empty std::function throws
    // std::bad_function_call.
    try {
        proxy = setup.describe_proxy(base);
    } catch (std::exception const& failure) {
        return make_error(std::string("시스템 프록시 조회 작업이 끝나지 못했습니다: ") + failure.what());
    }

    std::vector<ProbeResult> probes;
    // The server probes share one address and differ only in their route, so comparing their rows
    // shows what a proxy changes.
    probes.push_back(run_probe("서버(기본 클라이언트)", probe_client(setup, net::ProxyMode::FromEnvironment), probe_url));
    probes.push_back(run_probe("서버(프록시 없이)", probe_client(setup, net::ProxyMode::None), probe_url));
    if (proxy.effective_proxy) {
        probes.push_back(run_probe("서버(시스템 프록시 " + *proxy.effective_proxy + ")",
            probe_client(setup, net::ProxyMode::Given, *proxy.effective_proxy), probe_url));
    }
    // This asks a different host, so it can succeed while the server probes fail, which points at
    // the server and not at the network.
    probes.push_back(run_probe("공인 IP 조회", probe_client(setup, net::ProxyMode::FromEnvironment), setup.public_ip_url));

    auto probe_list = Json::array();
    for (auto const& probe : probes) {
        probe_list.push_back({ { "name", mask_proxy_credentials(probe.name) }, { "url", probe.url }, { "ok", probe.ok },
            { "detail", probe.detail }, { "elapsedMs", probe.elapsed_ms } });
    }
    Json report;
    report["platform"] = setup.platform;
    report["appVersion"] = setup.app_version;
    report["env"] = key_values_json(proxy_env_entries());
    report["systemProxy"] = key_values_json(proxy.rows);
    // Without a system proxy the key stays in the report with a null value.
    report["resolvedProxy"] = proxy.effective_proxy ? Json(mask_proxy_credentials(*proxy.effective_proxy)) : Json(nullptr);
    report["probes"] = std::move(probe_list);
    return report;
}

Result<Json> net_diagnose(App&, std::string const& url) { return diagnose(default_diagnosis_setup(), url); }

}
