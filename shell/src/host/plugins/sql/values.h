#pragma once

#include "host/command.h"
#include "host/plugins/sql/connection.h"

namespace orvane::sql {

// Binds one page value to a parameter (1-based): null, booleans as 1 and 0, integers as integers,
// other numbers as reals, text as text; arrays and objects as their JSON text.
Result<void> bind_value(Statement& statement, int index, Json const& value);

// The current row as an object keyed by column name, each value in SQLite's own type; blobs
// become arrays of byte values.
Json row_object(Statement& statement);

}
