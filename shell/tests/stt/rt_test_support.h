#pragma once

// What the realtime session tests share: a temporary folder, the "stt-rt" events the page would
// see, and the audio inside append messages.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include "host/app.h"
#include "host/command.h"

namespace orvane::testing {

inline std::filesystem::path make_temp_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-stt-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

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
    auto audio = Json::parse(message).at("audio").get<std::string>();
    std::string bytes(audio.size() / 4 * 3, '\0');
    int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()), reinterpret_cast<unsigned char const*>(audio.data()), static_cast<int>(audio.size()));
    size -= static_cast<int>(std::count(audio.end() - std::min<size_t>(2, audio.size()), audio.end(), '='));
    std::vector<int16_t> samples(static_cast<size_t>(size) / 2);
    for (size_t index = 0; index < samples.size(); ++index)
        samples[index] = static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * index]) | (static_cast<unsigned char>(bytes[2 * index + 1]) << 8));
    return samples;
}

}
