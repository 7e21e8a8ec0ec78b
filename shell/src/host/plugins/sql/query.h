#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/command.h"
#include "host/plugins/sql/connection.h"
#include "host/plugins/sql/values.h"

namespace orvane::sql {

struct QueryOutcome {
    Json rows = Json::array();
    int64_t rows_affected { 0 };
    int64_t last_insert_id { 0 };
};

enum class KeepRows { Yes, No };

// Runs the statements of query with values bound to their parameters in order; each value must meet
// exactly one parameter. A query of several statements runs inside a savepoint, so a failure in any
// of them leaves none applied; a single statement is atomic in SQLite itself. Inside an open
// transaction the transaction stays open. query must end at its text's terminating NUL.
Result<QueryOutcome> run_query(Connection& connection, std::string_view query, Json const& values, KeepRows keep);

// Runs the statements of query in the order runs names them by index (0 for the first), each run
// binding the next values to its parameters; a statement that runs many times is parsed once. All
// runs land in one savepoint, whole or not at all. query must end at its text's terminating NUL.
Result<QueryOutcome> run_query_runs(Connection& connection, std::string_view query, std::span<size_t const> runs, Json const& values, KeepRows keep);
// The same with values unpacked from a packed batch.
Result<QueryOutcome> run_query_runs(Connection& connection, std::string_view query, std::span<size_t const> runs, PageValues values, KeepRows keep);

}
