/*
 * Turns the configuration embedded in the executable into a checked AppContext. build_app_context
 * parses it, copies the fields out, then builds the asset lookup and the command authority,
 * stopping with an error at the first value it rejects. The builder-thread variant runs the same
 * work on a larger stack and hands the result back through a shared Job.
 */
#include "lib/app_context.h"

#include <cstring>
#include <optional>
#include <regex>

#include <pthread.h>

namespace orvane {

namespace {

constexpr size_t BUILDER_STACK_BYTES = 8 * 1024 * 1024;
constexpr size_t WINDOW_ICON_BYTES = 32 * 32 * 4;

// A source list that is not a string throws, which build_app_context turns into its "incomplete"
// error.
ContentSecurityPolicy read_policy(Json const& directives)
{
    ContentSecurityPolicy policy;
    for (auto const& [name, sources] : directives.items())
        policy[name] = sources.get<std::string>();
    return policy;
}

// The whole text must match: "1.4.0-beta.2+7" passes, while "1.4" lacks a number and "1.04.0" has
// a leading zero. The pattern is compiled once, on first use.
bool is_semantic_version(std::string const& text)
{
    static std::regex const pattern(R"((0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?)");
    return std::regex_match(text, pattern);
}

}

Result<AppContext> build_app_context(EmbeddedAssets const& assets)
{
    auto config = Json::parse(embedded_file("app.json"), nullptr, false);
    if (config.is_discarded())
        return make_error("the compiled-in configuration is not valid JSON");
    // Inside this block at throws on a missing key and the conversions throw on a wrong type, so
    // one handler at the end covers every field.
    try {
        AppContext context;
        context.product_name = config.at("productName");
        context.version = config.at("version");
        if (!is_semantic_version(context.version))
            return make_error("version is not a semantic version: " + context.version);
        context.identifier = config.at("identifier");
        context.dev_url = config.at("build").at("devUrl");
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (context.dev_url.rfind("http://", 0) != 0 && context.dev_url.rfind("https://", 0) != 0)
            return make_error("development address is not a URL: " + context.dev_url);

        // Only the first window entry is read; an empty list throws.
        auto const& window = config.at("app").at("windows").at(0);
        context.main_window.label = window.at("label");
        // The permission tables name the window by this label.
        if (context.main_window.label != MAIN_WINDOW_LABEL)
            return make_error("the window must be labelled " + std::string(MAIN_WINDOW_LABEL) + ": " + context.main_window.label);
        context.main_window.title = window.at("title");
        context.main_window.url = window.at("url");
        context.main_window.width = window.at("width");
        context.main_window.height = window.at("height");
        context.main_window.min_width = window.at("minWidth");
        context.main_window.min_height = window.at("minHeight");
        context.main_window.resizable = window.at("resizable");
        context.main_window.maximized = window.at("maximized");
        context.main_window.decorations = window.at("decorations");

        auto const& security = config.at("app").at("security");
        context.csp = read_policy(security.at("csp"));
        context.dev_csp = read_policy(security.at("devCsp"));
        context.csp_frozen_directives = security.at("dangerousDisableAssetCspModification").get<std::vector<std::string>>();
        context.asset_scope_patterns = security.at("assetProtocol").at("scope").at("allow").get<std::vector<std::string>>();
        context.plugin_config = config.at("plugins");

        context.window_icon_rgba = embedded_file("icons/window-32x32.rgba");
        // The view must hold 32 * 32 * 4 = 4096 bytes, the same size the window expects when it
        // sets the icon.
        if (context.window_icon_rgba.size() != WINDOW_ICON_BYTES)
            return make_error("window icon must be 32 x 32 RGBA");
        // This comes after the policy has been read, since the lookup is given context.csp.
        context.assets = std::make_unique<AssetLookup>(assets, context.csp);
        auto authority = CommandAuthority::load_main_window();
        if (!authority)
            return authority.error();
        context.authority = std::move(*authority);
        return context;
    } catch (Json::exception const& error) {
        return make_error(std::string("the compiled-in configuration is incomplete: ") + error.what());
    }
}

Result<AppContext> build_app_context_on_builder_thread()
{
    // Job lives on this function's stack, which works because pthread_join returns only after the
    // thread has finished with it. The optional stays empty until the thread stores a result.
    struct Job {
        std::optional<Result<AppContext>> result;
    } job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, BUILDER_STACK_BYTES);
    pthread_t thread;
    int status = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            // Linux limits thread names to 15 characters; this one has 11.
            pthread_setname_np(pthread_self(), "gen-context");
            static_cast<Job*>(argument)->result.emplace(build_app_context(embedded_assets()));
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    // pthread_create returns the error number and does not set errno, so status itself goes to
    // strerror.
    if (status != 0)
        return make_error(std::string("unable to create thread with 8MiB stack: ") + std::strerror(status));
    pthread_join(thread, nullptr);
    if (!job.result)
        return make_error("the generated context failed during its creation");
    // The context owns its assets through a unique_ptr and cannot be copied, so it is moved out.
    return std::move(*job.result);
}

}
