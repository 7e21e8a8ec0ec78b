/*
 * Reads typed arguments out of a command's JSON payload and turns a command's result into its
 * answer. Each take overload finds its member through find_member when the key is required, or
 * optional_member when it may be absent, then checks the JSON type before copying the value out.
 * Both lookups return pointers into the request's payload, so the request must outlive their use.
 * call_command runs the overloads and passes the first error on as the answer.
 */
#include "lib/command_arguments.h"

namespace orvane {

namespace {

Error argument_error(CommandCall const& call, std::string_view key, std::string const& reason)
{
    return make_error("invalid args `" + std::string(key) + "` for command `" + call.request.name + "`: " + reason);
}

// Names a JSON value the way the page's own type errors do: "integer `5`", "string \"x\"", "null".
std::string describe(Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean `" + value.dump() + "`";
    // The parser stores 5 as unsigned and -5 as signed; both are reported as integers.
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
        return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
        // dump() already puts quotes around the text and escapes it, so no backticks are added.
        return "string " + value.dump();
    case Json::value_t::array:
        return "sequence";
    default:
        return "map";
    }
}

std::string type_mismatch(Json const& found, std::string_view expected)
{
    return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

Result<Json const*> find_member(CommandCall const& call, std::string_view key)
{
    auto const& command = call.request.name;
    auto const* payload = call.request.json();
    if (!payload)
        return argument_error(call, key,
            "command " + command + " expected a value for key " + std::string(key) + " but the IPC call used a bytes payload");
    // A payload that is not an object has no members.
    if (payload->is_object()) {
        // A member set to null counts as found here, so a required string then fails with "invalid
        // type: null, expected a string" and not as a missing key.
        if (auto member = payload->find(key); member != payload->end())
            return &*member;
    }
    return argument_error(call, key, "command " + command + " missing required key " + std::string(key));
}

// The member, or nothing when the payload leaves it out or sets it to null.
Json const* optional_member(CommandCall const& call, std::string_view key)
{
    auto const* payload = call.request.json();
    // A bytes payload counts as absent too: vault_scan, whose only page argument is optional,
    // still runs with one.
    if (!payload || !payload->is_object())
        return nullptr;
    auto member = payload->find(key);
    if (member == payload->end() || member->is_null())
        return nullptr;
    return &*member;
}

}

Result<std::string> take(CommandCall const& call, PageText source)
{
    auto member = find_member(call, source.key);
    if (!member)
        return member.error();
    if (!(*member)->is_string())
        return argument_error(call, source.key, type_mismatch(**member, "a string"));
    return (*member)->get<std::string>();
}

Result<std::optional<std::string>> take(CommandCall const& call, OptionalPageText source)
{
    auto const* member = optional_member(call, source.key);
    // Absence is a success holding an empty optional, so call_command goes on to the next
    // argument.
    if (!member)
        return std::optional<std::string> {};
    if (!member->is_string())
        return argument_error(call, source.key, type_mismatch(*member, "a string"));
    return std::optional<std::string> { member->get<std::string>() };
}

Result<std::optional<Json>> take(CommandCall const& call, OptionalPageObject source)
{
    auto const* member = optional_member(call, source.key);
    if (!member)
        return std::optional<Json> {};
    if (!member->is_object())
        return argument_error(call, source.key, type_mismatch(*member, "a map"));
    return std::optional<Json> { *member };
}

Result<std::vector<std::string>> take(CommandCall const& call, PageTextList source)
{
    auto member = find_member(call, source.key);
    if (!member)
        return member.error();
    if (!(*member)->is_array())
        return argument_error(call, source.key, type_mismatch(**member, "a sequence"));
    std::vector<std::string> texts;
    texts.reserve((*member)->size());
    // One wrong element fails the whole list: ["a", 5] gives "invalid type: integer `5`, expected
    // a string" under the list's key. An empty array gives an empty vector.
    for (auto const& element : **member) {
        if (!element.is_string())
            return argument_error(call, source.key, type_mismatch(element, "a string"));
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

CommandAnswer to_answer(Result<Json> const& result)
{
    return result ? CommandAnswer::json(*result) : CommandAnswer::error(result.error());
}

// Taken by value so that the bytes can be moved into the answer.
CommandAnswer to_answer(Result<std::string> result)
{
    return result ? CommandAnswer::bytes(std::move(*result)) : CommandAnswer::error(result.error());
}

}
