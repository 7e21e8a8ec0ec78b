#include "oauth_loopback/oauth_loopback.h"

#include "oauth_loopback/loopback_listener.h"

namespace orvane::oauth_loopback {

Result<Json> oauth_loopback_start(App& app)
{
    // The page does not hand over its state: it tells its own redirect from a stray one.
    auto port = start_loopback_listener(app, ListenerOptions {});
    if (!port)
        return port.error();
    return Json(*port);
}

}
