#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"

namespace orvane::net {

// The shell's own requests (diagnosis, update) on the shared outbound handle of outbound.h, so they
// follow its rules on proxies, ORVANE_CONNECT_TO and ORVANE_EXTRA_CA. Failures carry the error
// chain text of error_chain.h.

enum class ProxyMode { FromEnvironment, None, Given };

struct ClientOptions {
    std::string user_agent;
    std::chrono::milliseconds timeout { 0 }; // for the whole request; 0 for none
    ProxyMode proxy_mode { ProxyMode::FromEnvironment };
    std::string proxy; // with ProxyMode::Given
    bool https_only { false }; // also for redirects
    bool follow_redirects { false };
};

struct ResponseHead {
    long status { 0 };
    std::optional<uint64_t> content_length; // the declared Content-Length, when it is a plain number
    std::optional<std::string> via;         // the first Via header
};

class HttpClient {
public:
    // Fails for a proxy address the client cannot use.
    static Result<HttpClient> build(ClientOptions options);

    // A GET that stops once the response head has arrived.
    Result<ResponseHead> fetch_head(std::string const& url) const;

    // A GET whose body, when the status is 2xx, goes to the sink piece by piece with the head known;
    // a sink that answers an error stops the transfer with that error. Other statuses are answered
    // without reading their body.
    using BodySink = std::function<std::optional<Error>(std::string_view piece, ResponseHead const& head)>;
    Result<ResponseHead> fetch(std::string const& url, BodySink const& sink) const;

private:
    explicit HttpClient(ClientOptions options)
        : m_options(std::move(options))
    {
    }
    Result<ResponseHead> perform(std::string const& url, BodySink const* sink) const;

    ClientOptions m_options;
};

// Fails with curl's reason for a text that is no URL.
Result<void> check_url(std::string const& url);

}
