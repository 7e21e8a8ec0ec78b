#pragma once

#include <span>

#include "host/plugins/sql/connection.h"
#include "host/plugins/sql/migration.h"

namespace orvane::sql {

// The plugin's own bookkeeping table in every migrated database.
inline constexpr char const* MIGRATIONS_TABLE = "schema_migrations";

// Brings the database up to the newest forward migration of the list, each in its own transaction,
// and records every one applied. Refuses a database with a half-done record, a recorded version the
// list does not hold or a recorded checksum that differs from the list's text; a failing migration
// is rolled back and nothing after it runs. Every error names the version.
Result<void> apply_migrations(Connection& connection, std::span<Migration const> migrations);

}
