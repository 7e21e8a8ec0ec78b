#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "host/json_text.h"
#include "host/result.h"

namespace orvane {

// Objects keep their members in insertion order, so records reach the page with their keys as declared.
using Json = nlohmann::ordered_json;

// Header names are stored lower-cased.
using Headers = std::map<std::string, std::string>;

// Raw bytes that crossed the bridge without JSON.
struct Bytes {
    std::string data;
};

using Payload = std::variant<Json, Bytes>;

struct CommandRequest {
    std::string name;
    Payload payload { Json::object() };
    Headers headers;

    bool has_bytes() const { return std::holds_alternative<Bytes>(payload); }
    Json const* json() const { return std::get_if<Json>(&payload); }
    std::string const* header(std::string const& lower_name) const
    {
        auto it = headers.find(lower_name);
        return it == headers.end() ? nullptr : &it->second;
    }
};

struct CommandAnswer {
    enum class Kind { Json, Bytes, Error, NotFound, NotAllowed };
    Kind kind { Kind::Json };
    // JSON text for Json, the bytes for Bytes, the message for the failure kinds.
    std::string body;
    // Of an Error, when the page tells it apart.
    std::string code;

    static CommandAnswer json(Json const& value) { return { Kind::Json, json_text(value), {} }; }
    static CommandAnswer bytes(std::string data) { return { Kind::Bytes, std::move(data), {} }; }
    static CommandAnswer error(std::string message) { return { Kind::Error, std::move(message), {} }; }
    static CommandAnswer error(Error const& failure) { return { Kind::Error, failure.message, failure.code }; }
    static CommandAnswer not_found(std::string const& name) { return { Kind::NotFound, "Command " + name + " not found", {} }; }
    static CommandAnswer not_allowed(std::string const& name) { return { Kind::NotAllowed, "Command " + name + " not allowed by ACL", {} }; }
};

// Settles one page call. Copies share the call; only the first answer counts, from any thread.
class Responder {
public:
    using Sink = std::function<void(CommandAnswer)>;

    explicit Responder(Sink sink)
        : m_state(std::make_shared<State>(std::move(sink)))
    {
    }

    void answer(CommandAnswer answer) const
    {
        Sink sink;
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->sink)
                return;
            sink = std::move(m_state->sink);
            m_state->sink = nullptr;
        }
        sink(std::move(answer));
    }
    void json(Json const& value) const { answer(CommandAnswer::json(value)); }
    void bytes(std::string data) const { answer(CommandAnswer::bytes(std::move(data))); }
    void error(std::string message) const { answer(CommandAnswer::error(std::move(message))); }

private:
    struct State {
        explicit State(Sink s)
            : sink(std::move(s))
        {
        }
        std::mutex mutex;
        Sink sink;
    };
    std::shared_ptr<State> m_state;
};

}
