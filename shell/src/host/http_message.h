#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/command.h"

namespace orvane {

// A request as either transport hands it to the router.
struct HttpRequest {
    std::string method;
    std::string target; // path and query, still percent-encoded
    Headers headers;    // lower-cased names
    std::string body;

    std::string const* header(std::string const& lower_name) const
    {
        auto it = headers.find(lower_name);
        return it == headers.end() ? nullptr : &it->second;
    }
};

struct HttpResponse {
    int status { 200 };
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// Called once per request, from any thread; the transport brings it back to its own.
using HttpReply = std::function<void(HttpResponse)>;

}
