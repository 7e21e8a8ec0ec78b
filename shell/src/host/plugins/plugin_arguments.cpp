/*
 * Reads string arguments out of a plugin command's JSON body and words the refusals. Both readers
 * share one lookup and differ in how they take a missing or null value.
 */
#include "host/plugins/plugin_arguments.h"

namespace orvane {

namespace {

// A body that is absent or not an object counts as lacking the key. The result points into the
// request's JSON, not to a copy.
Json const* argument(CommandRequest const& request, std::string_view key)
{
    auto const* json = request.json();
    if (!json || !json->is_object())
        return nullptr;
    auto it = json->find(key);
    return it == json->end() ? nullptr : &*it;
}

}

Error invalid_args_error(std::string_view key, std::string_view command, std::string_view reason)
{
    return make_error("invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason));
}

Result<std::string> string_argument(CommandRequest const& request, std::string_view key, std::string_view command)
{
    auto const* value = argument(request, key);
    if (!value)
        return invalid_args_error(key, command, "missing required key " + std::string(key));
    // Null is present but not a string, so it is refused here.
    if (!value->is_string())
        return invalid_args_error(key, command, "expected a string");
    return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string_argument(CommandRequest const& request, std::string_view key, std::string_view command)
{
    auto const* value = argument(request, key);
    // Success with an empty optional means not given, so callers check the outer result before the
    // inner one.
    if (!value || value->is_null())
        return std::optional<std::string> {};
    if (!value->is_string())
        return invalid_args_error(key, command, "expected a string");
    return std::optional<std::string> { value->get<std::string>() };
}

}
