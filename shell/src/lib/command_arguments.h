#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "host/app.h"
#include "host/command.h"
#include "host/result.h"
#include "stt/rt_state.h"

namespace orvane {

// Everything one command's arguments may come from.
struct CommandCall {
    App& app;
    stt::RtState& state;
    CommandRequest const& request;
};

// Argument sources. Page arguments are read from the JSON payload and can fail; the injected ones cannot.
struct PageText {
    std::string_view key;
};
struct PageTextList {
    std::string_view key;
};
// A member that may be left out; when present it must be a string.
struct OptionalPageText {
    std::string_view key;
};
// A member that may be left out; when present it must be an object.
struct OptionalPageObject {
    std::string_view key;
};
struct AppHandle { };
struct ManagedState { };
struct WholeRequest { };

// Failures read "invalid args `rel` for command `vault_read`: <reason>".
Result<std::string> take(CommandCall const& call, PageText source);
Result<std::vector<std::string>> take(CommandCall const& call, PageTextList source);
Result<std::optional<std::string>> take(CommandCall const& call, OptionalPageText source);
Result<std::optional<Json>> take(CommandCall const& call, OptionalPageObject source);
inline Result<std::reference_wrapper<App>> take(CommandCall const& call, AppHandle) { return std::ref(call.app); }
inline Result<std::reference_wrapper<stt::RtState>> take(CommandCall const& call, ManagedState) { return std::ref(call.state); }
inline Result<std::reference_wrapper<CommandRequest const>> take(CommandCall const& call, WholeRequest) { return std::cref(call.request); }

CommandAnswer to_answer(Result<Json> const& result);
// A raw answer: the bytes go back unchanged.
CommandAnswer to_answer(Result<std::string> result);

template<typename Source>
using TakenValue = std::decay_t<decltype(*take(std::declval<CommandCall const&>(), std::declval<Source>()))>;

// Takes the arguments one by one in declared order and calls the command with them. The first
// argument that cannot be taken is the answer, and the command does not run.
template<typename Command, typename... Sources>
CommandAnswer call_command(CommandCall const& call, Command command, Sources... sources)
{
    std::optional<Error> failure;
    auto take_next = [&]<typename Source>(Source source) {
        std::optional<TakenValue<Source>> value;
        if (failure)
            return value;
        auto taken = take(call, source);
        if (taken)
            value = std::move(*taken);
        else
            failure = taken.error();
        return value;
    };
    // Braced initialisation evaluates left to right, which keeps the declared order.
    std::tuple<std::optional<TakenValue<Sources>>...> values { take_next(sources)... };
    if (failure)
        return CommandAnswer::error(*failure);
    return std::apply([&](auto&... value) { return to_answer(command(std::move(*value)...)); }, values);
}

}
