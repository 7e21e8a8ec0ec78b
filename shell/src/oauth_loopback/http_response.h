#pragma once

#include <string_view>

namespace orvane::oauth_loopback {

// What the browser shows once the redirect has reached the application.
extern std::string_view const SUCCESS_PAGE;

// Writes one complete HTTP/1.1 response; the caller closes the connection right after.
// Write failures are ignored: the browser side is no longer our concern then.
void write_http_response(int connection, std::string_view status, std::string_view body);

}
