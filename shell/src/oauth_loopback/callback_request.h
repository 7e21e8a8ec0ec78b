#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::oauth_loopback {

// The parts of a request line that decide how the listener answers.
struct RequestLine {
    std::string method;
    std::string path;  // still percent-encoded
    std::string query; // everything after the first "?", still percent-encoded
};

// Reads "METHOD TARGET VERSION" from the start of a request; missing tokens stay empty.
RequestLine parse_request_line(std::string_view request);

// The decoded value of the first parameter named exactly `name` ("+" is a space), or nothing.
std::optional<std::string> query_param(std::string_view query, std::string_view name);

}
