/*
 * Takes each HTTP request through one access check, then by path to the bridge script, a command,
 * a local file or the page's assets. A command must also pass the authority, which yields the
 * scope its handler runs with; run then passes it to a plugin or to the host's own commands.
 * Answers come back through a Responder, which to_http_response turns into HTTP. invoke joins at
 * the authority check, without an HTTP request.
 */
#include "host/router.h"

#include <cerrno>

#include <unistd.h>

#include "host/asset_file.h"
#include "host/command_task.h"
#include "host/assets/embedded_assets.h"
#include "host/url_codec.h"

namespace orvane {

namespace {

HttpResponse forbidden(std::string reason)
{
    return { 403, "text/plain; charset=utf-8", {}, std::move(reason) };
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Returns the first cookie with exactly this name, percent-decoded. In "a=1; orvane_token=x%20y"
// the second part loses its leading space and orvane_token gives "x y".
std::optional<std::string> cookie_value(std::string const* cookies, std::string_view name)
{
    if (!cookies)
        return std::nullopt;
    std::string_view rest = *cookies;
    while (!rest.empty()) {
        auto end = rest.find(';');
        auto part = rest.substr(0, end);
        // The rest moves on before the part is examined, so the `continue` for a blank part still
        // makes progress.
        rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end + 1);
        auto first = part.find_first_not_of(' ');
        if (first == std::string_view::npos)
            continue;
        part.remove_prefix(first);
        // The '=' must follow the name directly, otherwise orvane_token2 would match orvane_token.
        if (starts_with(part, name) && part.size() > name.size() && part[name.size()] == '=')
            return percent_decode(part.substr(name.size() + 1));
    }
    return std::nullopt;
}

// Compares in time independent of where the first difference lies.
bool same_secret(std::string_view a, std::string_view b)
{
    // The loop indexes both texts by the length of a, so the lengths must agree first.
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of every byte pair; it stays 0 only when all pairs are equal.
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}

HttpResponse to_http_response(CommandAnswer const& answer)
{
    switch (answer.kind) {
    case CommandAnswer::Kind::Json:
        return { 200, "application/json", {}, answer.body };
    case CommandAnswer::Kind::Bytes:
        return { 200, "application/octet-stream", {}, answer.body };
    case CommandAnswer::Kind::Error:
        // With a code the body is an object holding message and code; without one it is just the
        // message as a JSON string, so the page has two shapes to expect.
        if (!answer.code.empty())
            return { 400, "application/json", {}, json_text(Json { { "message", answer.body }, { "code", answer.code } }) };
        return { 400, "application/json", {}, json_text(answer.body) };
    case CommandAnswer::Kind::NotFound:
        return { 404, "application/json", {}, json_text(answer.body) };
    case CommandAnswer::Kind::NotAllowed:
        return { 403, "application/json", {}, json_text(answer.body) };
    }
    return { 500, "text/plain", {}, "unknown answer" };
}

Router::Router(App& app, AssetLookup const& assets, CommandAuthority authority, RequestGuard guard)
    : m_app(app)
    , m_assets(assets)
    , m_authority(std::move(authority))
    , m_guard(std::move(guard))
{
}

bool Router::is_foreign_origin(HttpRequest const& request) const
{
    auto const* origin = request.header("origin");
    // A request without an Origin header counts as local, as browsers leave it out of ordinary
    // same-origin GETs.
    return origin && *origin != m_guard.origin;
}

// Gives the 403 to send, or nothing when the request may go on. handle calls this before any
// routing.
std::optional<HttpResponse> Router::refusal(HttpRequest const& request) const
{
    auto const* host = request.header("host");
    // The match is exact, port included if the guard's host has one. A page under another name
    // that resolves to this address still sends that name here.
    if (!host || *host != m_guard.host)
        return forbidden("foreign host");

    std::string_view path = request.target;
    // Without a '?' find gives npos and substr keeps the whole target.
    path = path.substr(0, path.find('?'));
    // Commands from another origin are the authority's to refuse, with its own answer.
    bool const is_command = starts_with(path, IPC_PREFIX) && path != BRIDGE_SCRIPT_PATH && path != EVENTS_PATH;
    if (!is_command && is_foreign_origin(request))
        return forbidden("foreign origin");
    // The page, its bundle and the bridge script are public; commands and local files are not.
    bool const needs_token = (starts_with(path, IPC_PREFIX) && path != BRIDGE_SCRIPT_PATH) || starts_with(path, ASSET_PREFIX);
    // A guard without a token turns the token check off; the host and origin checks above still
    // hold.
    if (!needs_token || !m_guard.token)
        return std::nullopt;
    // Local files may show the token in a cookie, because an image element cannot set request
    // headers; commands must send the header. When the header is present it decides alone, even if
    // the cookie would match.
    std::optional<std::string> presented;
    if (auto const* header = request.header("x-orvane-token"))
        presented = *header;
    else if (starts_with(path, ASSET_PREFIX))
        presented = cookie_value(request.header("cookie"), "orvane_token");
    if (!presented || !same_secret(*presented, *m_guard.token))
        return forbidden("missing or wrong token");
    return std::nullopt;
}

void Router::handle(HttpRequest request, HttpReply reply)
{
    if (auto refused = refusal(request)) {
        reply(std::move(*refused));
        return;
    }
    std::string_view path = request.target;
    path = path.substr(0, path.find('?'));
    // Tested before the command prefix, so that fetching the script with GET does not meet the
    // POST rule below.
    if (path == BRIDGE_SCRIPT_PATH) {
        reply({ 200, "text/javascript", {}, std::string(embedded_file("bridge.js")) });
        return;
    }
    if (starts_with(path, IPC_PREFIX)) {
        if (request.method != "POST") {
            reply({ 405, "text/plain", {}, "commands are POST requests" });
            return;
        }
        // path views the target inside request, so it must not be used after this move;
        // serve_command works it out again.
        serve_command(std::move(request), std::move(reply));
        return;
    }
    if (starts_with(path, ASSET_PREFIX)) {
        // Only the prefix is cut off here; the remainder is still percent-encoded and
        // serve_local_file decodes it.
        auto response = serve_local_file(path.substr(std::string_view(ASSET_PREFIX).size()));
        // Canvas capture loads images in CORS mode; without these the canvas is tainted and cannot encode.
        response.headers.emplace_back("Access-Control-Allow-Origin", m_guard.origin);
        // Tells caches that the response depends on the Origin header.
        response.headers.emplace_back("Vary", "Origin");
        reply(std::move(response));
        return;
    }
    auto served = m_assets.serve(path);
    HttpResponse response { 200, served.content_type, {}, std::move(served.bytes) };
    if (served.csp)
        response.headers.emplace_back("Content-Security-Policy", *served.csp);
    reply(std::move(response));
}

void Router::serve_command(HttpRequest request, HttpReply reply)
{
    std::string_view path = request.target;
    path = path.substr(0, path.find('?'));
    CommandRequest command;
    // Decoded before the authority sees it, so the check and the dispatch use the same name:
    // "plugin%3Asql%7Cload" becomes "plugin:sql|load".
    command.name = percent_decode(path.substr(std::string_view(IPC_PREFIX).size()));
    CommandCaller caller;
    caller.origin = is_foreign_origin(request) ? OriginKind::Remote : OriginKind::Local;
    // Checked before the body is parsed, so a refused command costs no parsing and learns nothing
    // about its payload.
    auto scope = m_authority.check(command.name, caller);
    if (!scope) {
        reply(to_http_response(CommandAnswer::not_allowed(command.name)));
        return;
    }
    auto const* type = request.header("content-type");
    // A prefix match, so parameters after the media type are accepted. The body then moves on as
    // raw bytes.
    if (type && starts_with(*type, "application/octet-stream")) {
        command.payload = Bytes { std::move(request.body) };
    } else if (request.body.empty()) {
        // An empty body stands for a call without arguments; handlers that look up keys still get
        // an object.
        command.payload = Json::object();
    } else {
        // The false turns exceptions off; malformed text yields a discarded value instead, which
        // is answered as an error.
        auto parsed = Json::parse(request.body, nullptr, false);
        if (parsed.is_discarded()) {
            reply(to_http_response(CommandAnswer::error("invalid JSON payload")));
            return;
        }
        command.payload = std::move(parsed);
    }
    // The headers move only now, because the content type was read from them above.
    command.headers = std::move(request.headers);
    // reply moves into the responder here, so the early answers above must come before this.
    run(std::move(command), Responder([reply = std::move(reply)](CommandAnswer answer) { reply(to_http_response(answer)); }),
        std::move(*scope));
}

void Router::invoke(CommandRequest request, Responder responder)
{
    // A default caller is checked here, and none of refusal's host, origin or token rules apply.
    auto scope = m_authority.check(request.name, CommandCaller {});
    if (!scope) {
        responder.answer(CommandAnswer::not_allowed(request.name));
        return;
    }
    run(std::move(request), std::move(responder), std::move(*scope));
}

void Router::run(CommandRequest request, Responder responder, CommandScope scope)
{
    if (starts_with(request.name, "plugin:")) {
        auto const* entry = m_plugins.find(request.name);
        // Granted, but nothing here serves it (menus, tray, window queries...): say so plainly.
        if (!entry) {
            responder.error("Command " + request.name + " is not supported on this platform");
            return;
        }
        std::string name = request.name;
        // The task takes its own copy of the handler and owns the request and scope, so it does
        // not depend on this call's locals. The name was copied beforehand because the request is
        // moved within the same call.
        run_command_task(m_app.runtime(), entry->runs, std::move(name), std::move(responder),
            [handler = entry->handler, request = std::move(request), scope = std::move(scope)](Responder const& responder) {
                handler(request, responder, scope);
            });
        return;
    }
    // The request moves on whole: a raw payload may be an attachment of many megabytes.
    std::string name = request.name;
    // A false return is taken to mean that the command is unknown and unanswered; a handler that
    // has answered must return true, or a second answer follows.
    if (!m_own_commands || !m_own_commands(std::move(request), responder))
        responder.answer(CommandAnswer::not_found(name));
}

HttpResponse Router::serve_local_file(std::string_view encoded_path) const
{
    std::filesystem::path resolved;
    // The path is decoded once, here. Reading then uses the handle this returns, not a second open
    // by path.
    auto file = open_in_scope(m_app.asset_scope(), percent_decode(encoded_path), resolved);
    if (!file)
        return forbidden("outside the asset scope");
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        auto n = ::read(file->get(), buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is tried again. Short reads
        // need no special care: the loop goes on until read gives 0.
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes already read are dropped, so the page never gets a truncated file as a success.
        if (n < 0)
            return forbidden("unreadable");
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    // Both the resolved path and the content go into choosing the type, so this waits until the
    // file is read whole.
    auto type = content_type_for(resolved.string(), bytes);
    // A local file is never a page of our origin.
    if (type == "text/html")
        type = "text/plain";
    return { 200, type, {}, std::move(bytes) };
}

}
