#pragma once

#include "host/router.h"

typedef struct _WebKitWebView WebKitWebView;

namespace orvane {

// The script-message handler that carries the page's commands in window mode.
inline constexpr char const* MESSAGE_BRIDGE_HANDLER = "orvane";

// Carries the page's commands as script messages with a reply: one hop each way between the page
// and the shell, where a request on the page's scheme travels through WebKit's network process.
// Each message becomes the same POST the scheme would have carried, so the router's rules hold.
void connect_message_bridge(WebKitWebView* view, Router& router);

}
