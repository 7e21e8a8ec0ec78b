#pragma once

#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Which proxy a request to one URL scheme takes, by curl's environment rules.
struct ProxyChoice {
    std::string proxy;    // empty: connect directly
    std::string no_proxy; // hosts that bypass the proxy
};

// The proxy variables of the process, behind one lock that every reader of a proxy takes.
// The process environment is written only until start-up stops waiting for its proxy worker
// (seal()); a value exported later is kept here instead, so no setenv ever races a getenv of
// another thread. Outbound clients read their proxy through this, never through getenv.
class ProxyEnvironment {
public:
    // The process's own environment.
    static ProxyEnvironment& process();

    // A detached set of variables that never touches the process environment (tests).
    static ProxyEnvironment detached(std::map<std::string, std::string> values);

    // The value when the variable is present and valid UTF-8; an empty value counts as present.
    std::optional<std::string> get(std::string const& name) const;
    void set(std::string const& name, std::string const& value);
    // From now on set() keeps values here instead of writing the environment.
    void seal();

    // The proxy for "http", "https", ...: "{scheme}_proxy", "{SCHEME}_PROXY", then "all_proxy" and
    // "ALL_PROXY"; blank values are passed over. Unlike curl, HTTP_PROXY counts for http too: it is
    // the spelling the start-up bootstrap exports and users commonly set.
    ProxyChoice choice_for(std::string_view scheme) const;
    // Whether any variable that choice_for reads for http or https is set.
    bool names_a_proxy() const;

private:
    ProxyEnvironment() = default;
    explicit ProxyEnvironment(std::map<std::string, std::string> values);
    std::optional<std::string> get_locked(std::string const& name) const;
    std::string first_set_locked(std::initializer_list<std::string> names) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_values;
    bool m_backed_by_process { true };
    bool m_sealed { false };
};

}
