#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "host/command.h"

namespace orvane {

// Fans events out to every open page. Emit may be called from any thread; subscribers are
// called on the emitting thread and must hand the event on to their own thread themselves.
class EventHub {
public:
    using Subscriber = std::function<void(std::string const& event, Json const& payload)>;
    using Token = unsigned long;

    Token subscribe(Subscriber subscriber);
    void unsubscribe(Token token);
    void emit(std::string const& event, Json const& payload);

private:
    std::mutex m_mutex;
    std::map<Token, Subscriber> m_subscribers;
    Token m_next { 1 };
};

}
