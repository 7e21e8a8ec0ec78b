#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace orvane::sql {

enum class MigrationKind { Forward, Backward };

// One schema step as the program hands it to the SQL plugin. The text is checksummed byte for byte.
struct Migration {
    int64_t version { 0 };
    std::string description;
    std::string sql;
    MigrationKind kind { MigrationKind::Forward };
};

// Migration lists by database URL ("sqlite:lumora-note.db").
using MigrationLists = std::map<std::string, std::vector<Migration>>;

}
