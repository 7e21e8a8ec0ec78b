#include "oauth_loopback/oauth_loopback.h"

#include "oauth_loopback/loopback_listener.h"

namespace orvane::oauth_loopback {

Result<Json> oauth_loopback_start(App& app, std::string state)
{
    // An empty state leaves the check to the page alone.
    ListenerOptions options;
    if (!state.empty())
        options.expected_state = std::move(state);
    auto port = start_loopback_listener(app, std::move(options));
    if (!port)
        return port.error();
    return Json(*port);
}

}
