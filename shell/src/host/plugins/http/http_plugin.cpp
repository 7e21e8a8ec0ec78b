/*
 * Checks the JSON arguments of the page's HTTP commands and passes each call to one shared engine,
 * which answers through the responder. A fetch is parsed, held against the command's URL scope and
 * stored under an id. The page sends that id back as `rid` to start or cancel the request; the
 * head it then gets carries a second id, for reading or cancelling the body.
 */
#include "host/plugins/http/http_plugin.h"

#include <memory>

#include "host/plugins/http/http_engine.h"

namespace orvane {

namespace {

using http::HttpEngine;
using http::ResourceId;

std::string default_user_agent()
{
    return std::string("libcurl/") + curl_version_info(CURLVERSION_NOW)->version;
}

// Only an unsigned JSON integer passes, so a negative number, a fraction or a numeric string is
// refused.
Result<ResourceId> resource_id(CommandRequest const& request, char const* command)
{
    auto const* json = request.json();
    if (json && json->is_object() && json->contains("rid") && (*json)["rid"].is_number_unsigned()) {
        // Read wide and compared before narrowing: 4294967296 cast straight to 32 bits would
        // become 0 and name another resource.
        auto id = (*json)["rid"].get<unsigned long long>();
        if (id <= UINT32_MAX)
            return static_cast<ResourceId>(id);
    }
    return make_error(std::string("invalid args `rid` for command `") + command + "`: expected a resource id");
}

// The four commands that take nothing but a resource id.
void add_resource_command(PluginRegistry& plugins, std::shared_ptr<HttpEngine> const& engine, char const* command,
    void (HttpEngine::*action)(ResourceId, Responder))
{
    // The handler keeps the bare `command` pointer for its error texts, so callers must pass text
    // that outlives the registry, such as a literal. The captured engine pointer shares ownership.
    plugins.add(std::string("plugin:http|") + command, [engine, command, action](CommandRequest const& request, Responder responder, CommandScope const&) {
        auto id = resource_id(request, command);
        if (!id)
            return responder.error(id.error().message);
        ((*engine).*action)(*id, std::move(responder));
    }, Runs::Async);
}

}

void register_http_plugin(PluginRegistry& plugins, App& app, std::string page_origin)
{
    auto engine = std::make_shared<HttpEngine>(http::EngineSettings {
        { std::move(page_origin), default_user_agent() },
        app.paths().local_data_dir / ".cookies",
    });
    app.runtime().when_stop_requested([engine] { engine->cancel_all(); });

    plugins.add("plugin:http|fetch", [engine](CommandRequest const& request, Responder responder, CommandScope const& scope) {
        auto const* json = request.json();
        if (!json || !json->is_object() || !json->contains("clientConfig"))
            return responder.error("invalid args `clientConfig` for command `fetch`: command fetch missing required key clientConfig");
        auto fetch = http::parse_fetch_request((*json)["clientConfig"]);
        if (!fetch)
            return responder.error(fetch.error().message);
        // Refused before any connection is made.
        auto url_scope = http::UrlScope::from(scope);
        auto url = http::parse_url(fetch->url);
        // An unreadable URL and one outside the scope get the same refusal, quoting the text as
        // the page wrote it.
        if (!url || !url_scope.allows(*url))
            return responder.error(http::scope_refusal(fetch->url));
        // The engine receives the text curl normalised, so what is requested is what the scope
        // judged.
        fetch->url = url->text;
        engine->create(std::move(*fetch), std::move(url_scope), std::move(responder));
    }, Runs::Async);

    add_resource_command(plugins, engine, "fetch_send", &HttpEngine::send);
    add_resource_command(plugins, engine, "fetch_read_body", &HttpEngine::read_body);
    add_resource_command(plugins, engine, "fetch_cancel", &HttpEngine::cancel);
    add_resource_command(plugins, engine, "fetch_cancel_body", &HttpEngine::cancel_body);
}

}
