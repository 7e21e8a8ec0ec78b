#include "netdiag/proxy_bootstrap.h"

#include <cstdlib>
#include <future>
#include <iostream>
#include <system_error>
#include <thread>

#include "netdiag/proxy_list.h"
#include "netdiag/system_proxy.h"

namespace orvane::netdiag {

namespace {

using Answer = std::promise<std::optional<std::string>>;

// The worker. The variables are written before the answer goes out, so once the caller prints the
// proxy the environment already holds it. A worker that fails drops its promise unanswered.
void export_system_proxy(ProxyEnvironment& environment, SystemProxyLookup const& lookup, Answer answer)
{
    try {
        auto proxy = lookup();
        if (proxy) {
            environment.set("HTTPS_PROXY", *proxy);
            environment.set("HTTP_PROXY", *proxy);
            if (!environment.get("NO_PROXY"))
                environment.set("NO_PROXY", "localhost,127.0.0.1");
        }
        answer.set_value(proxy);
    } catch (...) {
    }
}

}

Result<void> bootstrap_system_proxy(
    ProxyEnvironment& environment, SystemProxyLookup lookup, std::chrono::nanoseconds wait, std::ostream& log)
{
    // The same variables the outbound clients take their proxy from.
    if (environment.names_a_proxy()) {
        environment.seal();
        return {};
    }
    Answer answer;
    auto reply = answer.get_future();
    try {
        std::thread(export_system_proxy, std::ref(environment), std::move(lookup), std::move(answer)).detach();
    } catch (std::system_error const& error) {
        return make_error(std::string("unable to start the system proxy worker: ") + error.what());
    }

    std::optional<std::optional<std::string>> proxy;
    if (reply.wait_for(wait) == std::future_status::ready) {
        try {
            proxy = reply.get();
        } catch (std::future_error const&) {
            // The worker ended without answering.
        }
    }
    // From here on other threads start; a late export stays inside the proxy environment.
    environment.seal();
    if (!proxy)
        log << "[netdiag] 시스템 프록시 해석이 3초 안에 끝나지 않아 백그라운드에서 계속" << std::endl;
    else if (*proxy)
        log << "[netdiag] 시스템 프록시를 적용: " << mask_proxy_credentials(**proxy) << std::endl;
    return {};
}

void apply_system_proxy_at_startup()
{
    auto lookup = [] { return describe_system_proxy(DEFAULT_SERVER_ADDRESS).effective_proxy; };
    auto started = bootstrap_system_proxy(ProxyEnvironment::process(), lookup, SYSTEM_PROXY_WAIT, std::cerr);
    if (!started) {
        std::cerr << "running the application failed: " << started.error().message << std::endl;
        std::exit(101);
    }
}

}
