/*
 * Looks up proxy variables in a private map laid over the process environment and picks the proxy
 * for a URL scheme from them. Lookups go through get_locked, where a map entry hides the
 * environment's value. set() writes to the environment before seal() and to the map afterwards, so
 * later values still win.
 */
#include "host/proxy_environment.h"

#include <cctype>
#include <cstdlib>

#include "host/unicode_text.h"

namespace orvane {

ProxyEnvironment& ProxyEnvironment::process()
{
    static ProxyEnvironment environment;
    return environment;
}

ProxyEnvironment ProxyEnvironment::detached(std::map<std::string, std::string> values)
{
    // The mutex makes the class immovable; this works because the returned temporary is built
    // directly in the caller's object.
    return ProxyEnvironment(std::move(values));
}

ProxyEnvironment::ProxyEnvironment(std::map<std::string, std::string> values)
    : m_values(std::move(values))
    , m_backed_by_process(false)
    , m_sealed(true)
{
}

std::optional<std::string> ProxyEnvironment::get_locked(std::string const& name) const
{
    // An entry that is not valid UTF-8 reads as absent, without falling back to the environment.
    if (auto it = m_values.find(name); it != m_values.end())
        return is_valid_utf8(it->second) ? std::optional(it->second) : std::nullopt;
    if (!m_backed_by_process)
        return std::nullopt;
    char const* value = std::getenv(name.c_str());
    if (!value || !is_valid_utf8(value))
        return std::nullopt;
    // Copied while the lock is held, since a later setenv may invalidate getenv's pointer.
    return std::string(value);
}

std::optional<std::string> ProxyEnvironment::get(std::string const& name) const
{
    std::lock_guard lock(m_mutex);
    return get_locked(name);
}

void ProxyEnvironment::set(std::string const& name, std::string const& value)
{
    std::lock_guard lock(m_mutex);
    if (m_backed_by_process && !m_sealed)
        ::setenv(name.c_str(), value.c_str(), 1);
    else
        m_values[name] = value;
}

void ProxyEnvironment::seal()
{
    std::lock_guard lock(m_mutex);
    m_sealed = true;
}

std::string ProxyEnvironment::first_set_locked(std::initializer_list<std::string> names) const
{
    for (auto const& name : names) {
        if (auto value = get_locked(name); value && !is_blank(*value))
            return *value;
    }
    return {};
}

ProxyChoice ProxyEnvironment::choice_for(std::string_view scheme) const
{
    std::string lower;
    // "Https" yields "https" and "HTTPS", hence https_proxy and HTTPS_PROXY. The unsigned char
    // cast keeps negative chars out of tolower, where they are undefined.
    for (char c : scheme)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    std::string upper;
    for (char c : lower)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));

    // One lock covers both lookups, so no set() falls between them. The mutex is not recursive, so
    // get() cannot be called from here.
    std::lock_guard lock(m_mutex);
    ProxyChoice choice;
    choice.proxy = first_set_locked({ lower + "_proxy", upper + "_PROXY", "all_proxy", "ALL_PROXY" });
    choice.no_proxy = first_set_locked({ "no_proxy", "NO_PROXY" });
    return choice;
}

bool ProxyEnvironment::names_a_proxy() const
{
    // A no_proxy value alone does not count.
    return !choice_for("https").proxy.empty() || !choice_for("http").proxy.empty();
}

}
