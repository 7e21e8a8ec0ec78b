#include "oauth_loopback/oauth_loopback.h"

#include "oauth_loopback/loopback_listener.h"

namespace orvane::oauth_loopback {

Result<Json> oauth_loopback_start(App& app)
{
    // The page does not hand over its state, so the first redirect carrying a code or an error counts.
    auto port = start_loopback_listener(app, ListenerOptions {});
    if (!port)
        return port.error();
    return Json(*port);
}

}
