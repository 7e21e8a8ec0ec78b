#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "host/command.h"
#include "host/plugins/http/cookie_jar.h"
#include "host/plugins/http/fetch_request.h"
#include "host/plugins/http/url_scope.h"

namespace orvane::http {

using ResourceId = uint32_t;

struct EngineSettings {
    RequestDefaults defaults;
    std::filesystem::path cookie_file;
};

// Carries the page's requests on one curl multi handle driven by a thread of its own. Each method
// returns at once and answers through its responder later, from that thread. A body is read from
// the network only as far as the page pulls it, plus at most one buffer.
class HttpEngine {
public:
    explicit HttpEngine(EngineSettings settings);
    ~HttpEngine();
    HttpEngine(HttpEngine const&) = delete;
    HttpEngine& operator=(HttpEngine const&) = delete;

    // Answers the request's id; nothing is sent until `send`. The URL has passed the scope already;
    // the scope decides again on every redirect.
    void create(FetchRequest request, UrlScope scope, Responder responder);
    // Answers the response head once it arrives: status, statusText, url, headers and the body's id.
    void send(ResourceId request, Responder responder);
    // Answers the next chunk followed by a 0 byte, or the single byte 1 at the end of the body.
    void read_body(ResourceId body, Responder responder);
    void cancel(ResourceId request, Responder responder);
    void cancel_body(ResourceId body, Responder responder);
    // Ends every request and body still waiting on the network with "Request cancelled": at a stop
    // nobody needs their answers, and a server that never answers must not hold the exit up.
    void cancel_all();

    // How much of a body may wait in the shell before the transfer is paused.
    static constexpr size_t BUFFER_LIMIT = 1024 * 1024;

private:
    struct Transfer;
    using TransferPtr = std::shared_ptr<Transfer>;

    void post(std::function<void()> job);
    void run_loop();
    void start_hop(TransferPtr const& transfer);
    void on_head(Transfer& transfer);
    void on_done(Transfer& transfer, CURLcode code);
    void deliver(Transfer& transfer);
    void fail_send(Transfer& transfer, std::string message);
    void stop_network(Transfer& transfer);
    ResourceId next_id() { return ++m_last_id; }

    static size_t header_callback(char* data, size_t size, size_t count, void* user);
    static size_t write_callback(char* data, size_t size, size_t count, void* user);

    EngineSettings m_settings;
    CurlMulti m_multi;
    std::unique_ptr<CookieJar> m_cookies;
    bool m_cookies_touched { false };

    // Touched only on the loop thread.
    std::map<ResourceId, TransferPtr> m_requests;
    std::map<ResourceId, TransferPtr> m_bodies;
    ResourceId m_last_id { 0 };

    std::mutex m_jobs_mutex;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping { false };
    std::thread m_thread;
};

}
