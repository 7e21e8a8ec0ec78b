#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::netdiag {

// One proxy URL from a proxy list such as "http=p1:80;https=p2:443" or "p1:8080": the https entry,
// else the http entry, else the first plain one; "http://" is put before a value without "://".
std::optional<std::string> normalize_proxy_url(std::string_view list);

// The text with the user and password of every URL in it replaced by "***", for reports and logs.
std::string mask_proxy_credentials(std::string_view text);

}
