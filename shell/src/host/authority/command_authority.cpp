#include "host/authority/command_authority.h"

namespace orvane {

CommandAuthority CommandAuthority::for_main_window()
{
    CommandAuthority authority;
    for (char const* name : { "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:app|version", "plugin:app|name",
             "plugin:http|fetch", "plugin:http|fetch_send", "plugin:http|fetch_read_body", "plugin:http|fetch_cancel", "plugin:http|fetch_cancel_body" })
        authority.m_allowed.push_back({ name, {} });
    return authority;
}

std::optional<CommandScope> CommandAuthority::allowed(std::string const& plugin_command) const
{
    for (auto const& entry : m_allowed) {
        if (entry.command == plugin_command)
            return entry.scope;
    }
    return std::nullopt;
}

}
