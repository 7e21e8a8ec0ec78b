#pragma once

#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "host/app.h"
#include "lib/dispatcher.h"
#include "stt/rt_state.h"
#include "stt/stt_commands.h"
#include "support/temp_folder.h"

namespace orvane::testing {

// An application over temporary folders, with a way to call its own commands and await answers.
class CommandClient {
public:
    CommandClient()
        : m_app(m_root.app_paths())
    {
        m_app.runtime().before_stop([this] { stt::stt_rt_stop(m_state); });
    }

    App& app() { return m_app; }
    std::filesystem::path const& root() const { return m_root.path(); }

    bool dispatch(CommandRequest request, Responder responder)
    {
        return invoke_dispatcher(m_app, m_state, std::move(request), std::move(responder));
    }

    // Hands one call to the dispatcher; the future holds its answer once it settles.
    std::future<CommandAnswer> send(std::string name, Payload payload, bool* handled = nullptr)
    {
        auto promise = std::make_shared<std::promise<CommandAnswer>>();
        auto answer = promise->get_future();
        CommandRequest request { std::move(name), std::move(payload), {} };
        bool taken = dispatch(std::move(request), Responder([promise](CommandAnswer settled) { promise->set_value(std::move(settled)); }));
        if (handled)
            *handled = taken;
        return answer;
    }

    // Waits for the answer of a call that must settle; a missing answer fails instead of hanging.
    static CommandAnswer await(std::future<CommandAnswer>& answer)
    {
        if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the call never settled";
            return CommandAnswer::error("<no answer>");
        }
        return answer.get();
    }

    CommandAnswer call(std::string name, Payload payload)
    {
        auto answer = send(std::move(name), std::move(payload));
        return await(answer);
    }

private:
    TempFolder m_root;
    stt::RtState m_state; // outlives the runtime's tasks
    App m_app;
};

}
