/*
 * Runs the page's HTTP requests on one thread with curl's multi interface. Public calls only queue
 * jobs; the loop thread runs them and the curl callbacks, so transfers and their tables need no
 * lock. When a sent request's final head arrives, the send is answered and the transfer moves from
 * m_requests to m_bodies under a new id, through which the body is read. Redirects are followed
 * here, hop by hop, so that each target is checked against the scope. A Transfer must be kept
 * alive while its handle is in the multi, as curl holds only a raw pointer to it.
 */
#include "host/plugins/http/http_engine.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <utility>

#include "host/net/outbound.h"
#include "host/net/status_reason.h"

namespace orvane::http {

namespace {

constexpr char const* CANCELLED = "Request cancelled";
// Followed when the request names no limit of its own.
constexpr long DEFAULT_REDIRECT_LIMIT = 10;

bool is_redirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The page makes no body stream for these, so nobody will read one.
bool has_no_body(long status)
{
    return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

std::string unknown_resource(ResourceId id)
{
    return "resource id " + std::to_string(id) + " is invalid";
}

std::string_view without_line_end(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// Header bytes read one character each, as a browser's fetch reads them; the result is always
// valid UTF-8, which JSON needs.
std::string as_latin1_text(std::string_view bytes)
{
    // Bytes from 0x80 up become two-byte UTF-8: 0xE9 gives 0xC3 0xA9.
    std::string text;
    text.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

std::string send_failure(std::string const& url, std::string const& detail)
{
    return "error sending request for url (" + as_latin1_text(url) + "): " + detail;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}

// One request from creation to the end of its body, across all redirect hops. Stage moves from
// Created to Sending, then to Body, or to Redirecting and back to Sending for the next hop; a
// cancel before the send leaves Cancelled. At most one send and one read wait at a time.
struct HttpEngine::Transfer : std::enable_shared_from_this<Transfer> {
    enum class Stage { Created, Cancelled, Sending, Redirecting, Body };

    HttpEngine* engine { nullptr };
    ResourceId request_id { 0 };
    ResourceId body_id { 0 };
    FetchRequest request; // of the current hop
    UrlScope scope;
    long redirects_left { DEFAULT_REDIRECT_LIMIT };
    Stage stage { Stage::Created };

    CurlEasy easy;
    CurlList header_list;
    bool in_multi { false };
    char error_text[CURL_ERROR_SIZE] {};

    long status { 0 };
    HeaderPairs response_headers;
    std::string redirect_url; // the Location as sent

    std::optional<Responder> pending_send;
    std::optional<Responder> pending_read;
    std::string buffer;
    bool paused { false };
    bool finished { false }; // nothing more comes from the network
    // Why the body broke off; a read reports it only after the buffered bytes have been handed
    // out.
    std::optional<std::string> failure;

    std::string describe(CURLcode code) const { return as_latin1_text(error_text[0] ? error_text : curl_easy_strerror(code)); }
};

HttpEngine::HttpEngine(EngineSettings settings)
    : m_settings(std::move(settings))
    , m_multi(curl_multi_init())
    , m_cookies(std::make_unique<CookieJar>(m_settings.cookie_file))
{
    m_thread = std::thread([this] { run_loop(); });
}

HttpEngine::~HttpEngine()
{
    {
        std::lock_guard lock(m_jobs_mutex);
        m_stopping = true;
    }
    // The wakeup ends a poll in progress, so the join does not wait out its time limit. After the
    // join the loop no longer touches the tables, and each handle can leave the multi before the
    // multi is destroyed.
    curl_multi_wakeup(m_multi.get());
    m_thread.join();
    for (auto* table : { &m_requests, &m_bodies }) {
        for (auto& [id, transfer] : *table)
            stop_network(*transfer);
        table->clear();
    }
}

void HttpEngine::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_jobs_mutex);
        m_jobs.push_back(std::move(job));
    }
    curl_multi_wakeup(m_multi.get());
}

void HttpEngine::run_loop()
{
    while (true) {
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(m_jobs_mutex);
            if (m_stopping)
                return;
            // Swapping keeps the lock short and leaves it free while jobs run, so that a job may
            // post again without a deadlock.
            jobs.swap(m_jobs);
        }
        for (auto& job : jobs)
            job();

        int running = 0;
        curl_multi_perform(m_multi.get(), &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi.get(), &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // Messages are read after curl_multi_perform returns, so on_done may remove handles
            // and add new ones, which a curl callback must not do. The result goes by value, as
            // removing the handle invalidates message.
            on_done(*transfer, message->data.result);
        }
        if (m_cookies_touched) {
            m_cookies_touched = false;
            if (auto saved = m_cookies->save_if_changed(); !saved)
                std::cerr << "[http] " << saved.error().message << std::endl;
        }
        // Waits for network activity or a wakeup, one second at most. A wakeup sent between the
        // swap above and this call is remembered by curl and ends the poll at once, so a job
        // posted meanwhile is not left waiting.
        curl_multi_poll(m_multi.get(), nullptr, 0, 1000, nullptr);
    }
}

void HttpEngine::create(FetchRequest request, UrlScope scope, Responder responder)
{
    post([this, request = std::move(request), scope = std::move(scope), responder]() mutable {
        auto transfer = std::make_shared<Transfer>();
        transfer->engine = this;
        transfer->request_id = next_id();
        transfer->redirects_left = request.max_redirections.value_or(DEFAULT_REDIRECT_LIMIT);
        transfer->request = std::move(request);
        transfer->scope = std::move(scope);
        m_requests[transfer->request_id] = transfer;
        responder.json(transfer->request_id);
    });
}

void HttpEngine::send(ResourceId id, Responder responder)
{
    post([this, id, responder] {
        auto found = m_requests.find(id);
        if (found == m_requests.end())
            return responder.error(unknown_resource(id));
        auto transfer = found->second;
        if (transfer->stage == Transfer::Stage::Cancelled) {
            m_requests.erase(found);
            return responder.error(CANCELLED);
        }
        if (transfer->stage != Transfer::Stage::Created)
            return responder.error("request " + std::to_string(id) + " was sent already");
        transfer->pending_send = responder;
        start_hop(transfer);
    });
}

void HttpEngine::read_body(ResourceId id, Responder responder)
{
    post([this, id, responder] {
        auto found = m_bodies.find(id);
        if (found == m_bodies.end())
            return responder.error(unknown_resource(id));
        auto& transfer = *found->second;
        if (transfer.pending_read)
            return responder.error("a read of body " + std::to_string(id) + " is already waiting");
        // deliver answers at once if bytes, the end or a failure are at hand; otherwise the read
        // stays pending until write_callback or on_done calls deliver again.
        transfer.pending_read = responder;
        deliver(transfer);
    });
}

// Applies until the final head arrives; after that the request id is gone and cancel_body is the
// call to use.
void HttpEngine::cancel(ResourceId id, Responder responder)
{
    post([this, id, responder] {
        auto found = m_requests.find(id);
        if (found == m_requests.end())
            return responder.error(unknown_resource(id));
        auto& transfer = *found->second;
        // Not sent yet: the send that follows fails instead.
        if (transfer.stage == Transfer::Stage::Created || transfer.stage == Transfer::Stage::Cancelled)
            transfer.stage = Transfer::Stage::Cancelled;
        else
            fail_send(transfer, CANCELLED);
        responder.json(nullptr);
    });
}

void HttpEngine::cancel_body(ResourceId id, Responder responder)
{
    post([this, id, responder] {
        auto found = m_bodies.find(id);
        if (found == m_bodies.end())
            return responder.error(unknown_resource(id));
        auto transfer = found->second;
        m_bodies.erase(found);
        stop_network(*transfer);
        if (auto waiting = std::exchange(transfer->pending_read, std::nullopt))
            waiting->error(CANCELLED);
        responder.json(nullptr);
    });
}

void HttpEngine::cancel_all()
{
    post([this] {
        // Not sent yet: the send that follows fails instead, as after `cancel`.
        for (auto const& [id, transfer] : std::map(m_requests)) {
            // fail_send erases from m_requests, which is why the loop walks a copy of the map.
            if (transfer->stage == Transfer::Stage::Created || transfer->stage == Transfer::Stage::Cancelled)
                transfer->stage = Transfer::Stage::Cancelled;
            else
                fail_send(*transfer, CANCELLED);
        }
        for (auto const& [id, transfer] : std::exchange(m_bodies, {})) {
            stop_network(*transfer);
            if (auto waiting = std::exchange(transfer->pending_read, std::nullopt))
                waiting->error(CANCELLED);
        }
    });
}

// Sets up a new handle for the current request and adds it to the multi; curl does the work in
// run_loop's later curl_multi_perform. The previous hop's handle must already be out of the multi,
// which on_done sees to.
void HttpEngine::start_hop(TransferPtr const& transfer)
{
    auto handle = net::new_outbound_handle(transfer->request.url);
    if (!handle)
        return fail_send(*transfer, handle.error().message);
    transfer->easy = std::move(*handle);
    CURL* easy = transfer->easy.get();
    // Kept in the transfer because curl reads the list during the transfer and does not copy it.
    transfer->header_list = apply_request(easy, transfer->request, m_settings.defaults);
    m_cookies->attach(easy);
    // A proxy tunnel's own answer is no part of the response.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    transfer->error_text[0] = '\0';
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error_text);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpEngine::header_callback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpEngine::write_callback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    transfer->status = 0;
    transfer->response_headers.clear();
    transfer->redirect_url.clear();
    transfer->stage = Transfer::Stage::Sending;
    curl_multi_add_handle(m_multi.get(), easy);
    transfer->in_multi = true;
}

// Called by curl for each header line of a response. Every path returns the full length, as any
// other count makes curl abort the transfer.
size_t HttpEngine::header_callback(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t const length = size * count;
    // Trailers after the body are not part of the head.
    if (transfer.stage != Transfer::Stage::Sending)
        return length;
    auto line = without_line_end({ data, length });
    if (line.substr(0, 5) == "HTTP/") {
        transfer.response_headers.clear();
        return length;
    }
    if (line.empty()) {
        long status = 0;
        curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
        // An interim answer such as 100 Continue or 103 Early Hints; the real head follows.
        if (status >= 100 && status < 200 && status != 101)
            return length;
        transfer.status = status;
        transfer.engine->on_head(transfer);
        return length;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !transfer.response_headers.empty()) {
        // A line that begins with a space or tab continues the previous header's value: `a: b`
        // followed by ` c` gives `b c`.
        transfer.response_headers.back().second.append(" ").append(trimmed(line));
        return length;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return length;
    std::string name(trimmed(line.substr(0, colon)));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "set-cookie")
        transfer.engine->m_cookies_touched = true;
    transfer.response_headers.emplace_back(std::move(name), std::string(trimmed(line.substr(colon + 1))));
    return length;
}

size_t HttpEngine::write_callback(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    size_t const length = size * count;
    // The body of a redirect is dropped.
    if (transfer.stage != Transfer::Stage::Body)
        return length;
    // The limit is tested before appending, so the buffer can pass it by one chunk. curl keeps a
    // refused chunk and offers it again after the pause ends.
    if (transfer.buffer.size() >= BUFFER_LIMIT) {
        transfer.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer.buffer.append(data, length);
    transfer.engine->deliver(transfer);
    return length;
}

void HttpEngine::on_head(Transfer& transfer)
{
    // A limit of 0 asks for the redirect itself as the answer.
    if (is_redirect(transfer.status) && transfer.request.max_redirections != 0) {
        auto location = std::find_if(transfer.response_headers.begin(), transfer.response_headers.end(),
            [](auto const& header) { return header.first == "location"; });
        // A redirect without a Location falls through and is handed to the page as an ordinary
        // answer.
        if (location != transfer.response_headers.end() && !location->second.empty()) {
            transfer.redirect_url = location->second;
            transfer.stage = Transfer::Stage::Redirecting;
            return;
        }
    }
    auto keep = transfer.shared_from_this();
    transfer.stage = Transfer::Stage::Body;
    transfer.body_id = next_id();
    // The new entry is made before the old one goes; from here cancel no longer knows the request
    // id, and the page uses `rid` for reads and cancel_body.
    m_bodies[transfer.body_id] = keep;
    m_requests.erase(transfer.request_id);

    Json headers = Json::array();
    for (auto const& [name, value] : transfer.response_headers)
        headers.push_back({ as_latin1_text(name), as_latin1_text(value) });
    Json head = {
        { "status", transfer.status },
        { "statusText", net::canonical_reason(transfer.status) },
        { "url", as_latin1_text(transfer.request.url) },
        { "headers", std::move(headers) },
        { "rid", transfer.body_id },
    };
    if (auto waiting = std::exchange(transfer.pending_send, std::nullopt))
        waiting->json(head);
}

// Ends one hop. The handle leaves the multi first, since the next hop builds a new one in its
// place; `keep` holds the transfer while fail_send or deliver erases its table entry.
void HttpEngine::on_done(Transfer& transfer, CURLcode code)
{
    auto keep = transfer.shared_from_this();
    std::optional<std::string> error;
    if (code != CURLE_OK)
        error = transfer.describe(code);
    stop_network(transfer);

    switch (transfer.stage) {
    case Transfer::Stage::Redirecting: {
        // With a limit of 2, two redirects are followed and the third fails with `too many
        // redirects`.
        if (error || transfer.redirects_left == 0)
            return fail_send(transfer, send_failure(transfer.request.url, error.value_or("too many redirects")));
        auto target = resolve_reference(transfer.request.url, transfer.redirect_url);
        auto next = target ? parse_url(*target) : std::nullopt;
        if (!next || !transfer.scope.allows(*next))
            return fail_send(transfer, scope_refusal(as_latin1_text(target.value_or(transfer.redirect_url))));
        transfer.request = redirected_request(std::move(transfer.request), transfer.status, next->text);
        --transfer.redirects_left;
        return start_hop(keep);
    }
    case Transfer::Stage::Sending:
        return fail_send(transfer, send_failure(transfer.request.url, error.value_or("no response")));
    case Transfer::Stage::Body:
        transfer.finished = true;
        if (error)
            transfer.failure = "error reading the response body of " + as_latin1_text(transfer.request.url) + ": " + *error;
        deliver(transfer);
        // deliver has already erased the entry if a read was waiting; otherwise it is dropped
        // here, as no read will come to do it.
        if (has_no_body(transfer.status) && !transfer.pending_read)
            m_bodies.erase(transfer.body_id);
        return;
    case Transfer::Stage::Created:
    case Transfer::Stage::Cancelled:
        return;
    }
}

// Answers the waiting read with what there is, in this order: buffered bytes, then the failure or
// the end mark. The last byte tells data from the end: the chunk `ab` goes out as `ab` plus a 0
// byte, and the end is a single 1 byte. After the end or a failure the body id is gone.
void HttpEngine::deliver(Transfer& transfer)
{
    if (!transfer.pending_read)
        return;
    auto keep = transfer.shared_from_this();
    if (!transfer.buffer.empty()) {
        // The buffer keeps its memory for the next chunk; large fresh allocations are slow to fill.
        std::string chunk;
        chunk.reserve(transfer.buffer.size() + 1);
        chunk.append(transfer.buffer).push_back('\0');
        transfer.buffer.clear();
        std::exchange(transfer.pending_read, std::nullopt)->bytes(std::move(chunk));
        if (transfer.paused && transfer.easy) {
            // Cleared before the call because curl may run write_callback from inside
            // curl_easy_pause, which can set it again.
            transfer.paused = false;
            curl_easy_pause(transfer.easy.get(), CURLPAUSE_CONT);
        }
        return;
    }
    if (!transfer.finished)
        return;
    auto waiting = std::exchange(transfer.pending_read, std::nullopt);
    m_bodies.erase(transfer.body_id);
    if (transfer.failure)
        waiting->error(*transfer.failure);
    else
        waiting->bytes(std::string(1, '\1'));
}

// Closes a request that has no final head yet: frees its handle, forgets its id and answers the
// waiting send. `keep` is needed because erasing the entry may drop the last reference to the
// transfer.
void HttpEngine::fail_send(Transfer& transfer, std::string message)
{
    auto keep = transfer.shared_from_this();
    stop_network(transfer);
    m_requests.erase(transfer.request_id);
    if (auto waiting = std::exchange(transfer.pending_send, std::nullopt))
        waiting->error(std::move(message));
}

void HttpEngine::stop_network(Transfer& transfer)
{
    // The order matters: the handle leaves the multi before it is freed, and the header list goes
    // last because the handle refers to it. A second call does nothing. The curl callbacks must
    // not reach this method, as curl forbids removing a handle from inside one.
    if (transfer.in_multi) {
        curl_multi_remove_handle(m_multi.get(), transfer.easy.get());
        transfer.in_multi = false;
    }
    transfer.easy.reset();
    transfer.header_list.reset();
}

}
