#pragma once

// What the realtime session tests share: the "stt-rt" events the page would see, and the audio
// inside append messages.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/base64.h"
#include "host/command.h"

namespace orvane::testing {

// Records "stt-rt" payloads. The state is shared with the subscriber, so an emit racing with the
// recorder's end is harmless.
class RtEventRecorder {
public:
    explicit RtEventRecorder(App& app)
        : m_app(app)
        , m_shared(std::make_shared<Shared>())
    {
        m_token = app.events().subscribe([shared = m_shared](std::string const& name, Json const& payload) {
            if (name != "stt-rt")
                return;
            {
                std::lock_guard lock(shared->mutex);
                shared->events.push_back(payload);
            }
            shared->changed.notify_all();
        });
    }
    ~RtEventRecorder() { m_app.events().unsubscribe(m_token); }

    std::vector<Json> events() const
    {
        std::lock_guard lock(m_shared->mutex);
        return m_shared->events;
    }

    bool wait_until(std::function<bool(std::vector<Json> const&)> const& done, std::chrono::seconds limit = std::chrono::seconds(30)) const
    {
        std::unique_lock lock(m_shared->mutex);
        return m_shared->changed.wait_for(lock, limit, [&] { return done(m_shared->events); });
    }

    // Events of one session whose kind is not "level".
    std::vector<std::string> kinds(uint64_t session) const
    {
        std::vector<std::string> kinds;
        for (auto const& event : events())
            if (event.value("session", uint64_t { 0 }) == session && event["kind"] != "level")
                kinds.push_back(event["kind"]);
        return kinds;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Json> events;
    };

    App& m_app;
    std::shared_ptr<Shared> m_shared;
    EventHub::Token m_token;
};

inline auto has_event(uint64_t session, std::string kind)
{
    return [session, kind = std::move(kind)](std::vector<Json> const& events) {
        for (auto const& event : events)
            if (event["kind"] == kind && event["session"] == session)
                return true;
        return false;
    };
}

// The samples an append message carries.
inline std::vector<int16_t> appended_samples(std::string const& message)
{
    auto bytes = decode_base64(Json::parse(message).at("audio").get<std::string>());
    if (!bytes)
        throw std::runtime_error(bytes.error().message);
    std::vector<int16_t> samples(bytes->size() / 2);
    for (size_t index = 0; index < samples.size(); ++index)
        samples[index] = static_cast<int16_t>(static_cast<unsigned char>((*bytes)[2 * index]) | (static_cast<unsigned char>((*bytes)[2 * index + 1]) << 8));
    return samples;
}

}
