/*
 * Maps full command names to their handlers and the way each is to be run, filled by the plugins'
 * register functions.
 */
#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/authority/command_authority.h"
#include "host/command.h"
#include "host/runtime.h"

namespace orvane {

using PluginHandler = std::function<void(CommandRequest const&, Responder, CommandScope const&)>;

// The plugin commands the shell answers, by full name ("plugin:sql|select").
class PluginRegistry {
public:
    struct Entry {
        PluginHandler handler;
        Runs runs;
    };

    void add(std::string name, PluginHandler handler, Runs runs = Runs::Serial)
    {
        // Adding a name again replaces its earlier entry.
        m_entries[std::move(name)] = Entry { std::move(handler), runs };
    }

    // Null for an unknown name. Adding other commands leaves a returned pointer valid, as map
    // nodes do not move.
    Entry const* find(std::string const& name) const
    {
        auto it = m_entries.find(name);
        return it == m_entries.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, Entry> m_entries;
};

}
