#pragma once

#include <string>

#include "host/plugins/sql/connection.h"

namespace orvane::sql {

// Runs work inside the savepoint `name`: what it changed stays when it succeeds and the savepoint
// releases, and is undone otherwise. A transaction opened before stays open either way.
template<typename Work>
auto in_savepoint(Connection& connection, std::string const& name, Work work) -> decltype(work())
{
    if (auto opened = connection.execute_script("SAVEPOINT " + name); !opened)
        return opened.error();
    decltype(work()) outcome = work();
    if (outcome) {
        auto released = connection.execute_script("RELEASE " + name);
        if (released)
            return outcome;
        outcome = released.error();
    }
    (void)connection.execute_script("ROLLBACK TO " + name + "; RELEASE " + name);
    return outcome;
}

}
