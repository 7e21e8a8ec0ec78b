/*
 * Assembles an application and its router inside a temporary folder and turns the router's
 * callback-style answer into a plain return value. A test can build a request that carries the
 * values the guard was given, alter it to probe a refusal, and pass it to send(); command() does
 * both steps for a named command.
 */
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "host/app.h"
#include "host/router.h"
#include "lib/app_context.h"
#include "support/temp_folder.h"

namespace orvane::testing {

// A router over the real embedded page, in browser mode's guard, with App folders in a temporary folder.
class RouterHarness {
public:
    static constexpr char const* TOKEN = "0123456789abcdef0123456789abcdef";
    static constexpr char const* HOST = "127.0.0.1:4567";
    static constexpr char const* ORIGIN = "http://127.0.0.1:4567";

    // The application's folders are chosen inside the harness's temporary folder.
    using FoldersIn = std::function<AppPaths(TempFolder const&)>;

    explicit RouterHarness(FoldersIn folders = [](TempFolder const& folder) { return folder.app_paths(); })
        : m_context(std::make_unique<AppContext>(std::move(*build_app_context(embedded_assets()))))
        , m_app(std::make_unique<App>(folders(m_folder)))
        , m_router(std::make_unique<Router>(*m_app, *m_context->assets, m_context->authority, RequestGuard { TOKEN, HOST, ORIGIN }))
    {
    }

    App& app() { return *m_app; }
    Router& router() { return *m_router; }
    TempFolder const& folder() const { return m_folder; }

    // A request as the page's bridge sends it: right host, origin and token.
    static HttpRequest page_request(std::string method, std::string target, std::string body = {})
    {
        HttpRequest request;
        request.method = std::move(method);
        request.target = std::move(target);
        request.body = std::move(body);
        request.headers = { { "host", HOST }, { "origin", ORIGIN }, { "x-orvane-token", TOKEN }, { "content-type", "application/json" } };
        return request;
    }

    HttpResponse send(HttpRequest request)
    {
        // The callback shares ownership of the promise, so an answer that comes after the
        // 30-second limit still has a valid object to set although send() has returned.
        auto promise = std::make_shared<std::promise<HttpResponse>>();
        auto answer = promise->get_future();
        m_router->handle(std::move(request), [promise](HttpResponse response) { promise->set_value(std::move(response)); });
        if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            ADD_FAILURE() << "the request was never answered";
            return {};
        }
        return answer.get();
    }

    // The payload travels as the JSON text of a POST body; when omitted, an empty object is sent
    // rather than an empty body.
    HttpResponse command(std::string const& name, Json const& payload = Json::object())
    {
        return send(page_request("POST", std::string(IPC_PREFIX) + name, payload.dump()));
    }

private:
    // Declaration order is construction order: the folder exists before the application is given
    // paths in it, and the router comes last because it is built from the application and the
    // context. Destruction runs the other way, so the folder is removed after everything that used
    // it.
    TempFolder m_folder;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<App> m_app;
    std::unique_ptr<Router> m_router;
};

}
