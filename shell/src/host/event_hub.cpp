/*
 * Keeps subscribers in a map by token and calls them with each emitted event. m_mutex guards the
 * map and the token counter.
 */
#include "host/event_hub.h"

#include <vector>

namespace orvane {

EventHub::Token EventHub::subscribe(Subscriber subscriber)
{
    std::lock_guard lock(m_mutex);
    auto token = m_next++;
    m_subscribers.emplace(token, std::move(subscriber));
    return token;
}

void EventHub::unsubscribe(Token token)
{
    std::lock_guard lock(m_mutex);
    m_subscribers.erase(token);
}

void EventHub::emit(std::string const& event, Json const& payload)
{
    // The copies stay callable, so a subscriber removed on another thread meanwhile may still get
    // this event.
    std::vector<Subscriber> targets;
    {
        std::lock_guard lock(m_mutex);
        for (auto const& [token, subscriber] : m_subscribers)
            targets.push_back(subscriber);
    }
    // Called outside the lock so a subscriber may unsubscribe itself.
    for (auto const& subscriber : targets)
        subscriber(event, payload);
}

}
