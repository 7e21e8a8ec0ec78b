#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/net/http_client.h"
#include "host/result.h"
#include "host/key_value.h"
#include "netdiag/system_proxy.h"

namespace orvane::netdiag {

// Blocking: runs on the pool. Answers the diagnosis report.
Result<Json> net_diagnose(App& app, std::string const& url);

struct ProbeResult {
    std::string name;
    std::string url;
    bool ok { false };
    std::string detail;
    uint64_t elapsed_ms { 0 };
};

// What a diagnosis works with; the command fills it with the real system.
struct DiagnosisSetup {
    std::function<SystemProxyDescription(std::string const& base)> describe_proxy;
    std::string platform;
    std::string app_version;
    std::string public_ip_url;
    std::chrono::milliseconds timeout { 8000 };
};

DiagnosisSetup default_diagnosis_setup();
Result<Json> diagnose(DiagnosisSetup const& setup, std::string const& url);

ProbeResult run_probe(std::string name, Result<net::HttpClient> const& client, std::string url);

// The proxy variables present with a UTF-8 value, empty ones included, in a fixed order.
std::vector<KeyValue> proxy_env_entries();

}
