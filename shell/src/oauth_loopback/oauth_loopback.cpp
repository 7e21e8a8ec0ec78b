#include "oauth_loopback/oauth_loopback.h"

#include "oauth_loopback/loopback_listener.h"

namespace orvane::oauth_loopback {

Result<Json> oauth_loopback_start(App& app, std::optional<std::string> expected_state)
{
    auto port = start_loopback_listener(app, ListenerOptions { std::move(expected_state) });
    if (!port)
        return port.error();
    return Json(*port);
}

}
