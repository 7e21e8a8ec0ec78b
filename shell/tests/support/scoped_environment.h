#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace orvane::testing {

// Sets or removes environment variables for one test and restores them afterwards. Use it only
// while the test runs no other threads.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(std::string const& name, std::string const& value) { set(name, value); }
    ~ScopedEnvironment()
    {
        for (auto const& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    ScopedEnvironment(ScopedEnvironment const&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

    void set(std::string const& name, std::string const& value)
    {
        save(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    void remove(std::string const& name)
    {
        save(name);
        ::unsetenv(name.c_str());
    }

private:
    void save(std::string const& name)
    {
        if (m_saved.count(name))
            return;
        char const* value = std::getenv(name.c_str());
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

// Outbound clients see no proxy from the environment.
inline void remove_proxy_variables(ScopedEnvironment& environment)
{
    for (auto const* name : { "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy", "ALL_PROXY", "all_proxy", "NO_PROXY", "no_proxy" })
        environment.remove(name);
}

}
