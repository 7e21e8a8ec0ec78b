/*
 * Runs page queries on a connection and collects their rows, the number of changed rows and the
 * last insert id. A query of one statement runs directly; a longer script, or a list of runs, goes
 * through a savepoint so that it applies as a whole or not at all. The values form one flat list
 * that the statements consume from the front, each taking as many as it has parameters. Too few or
 * too many values is an error.
 */
#include "host/plugins/sql/query.h"

#include <vector>

#include "host/plugins/sql/savepoint.h"
#include "host/plugins/sql/values.h"

namespace orvane::sql {

namespace {

// True when text holds anything besides blanks, comments and semicolons, which SQLite skips.
bool holds_statement(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == ';') {
            ++at;
        } else if (text.substr(at, 2) == "--") {
            auto end = text.find('\n', at);
            // A line comment without a newline, like a block comment without its end below,
            // reaches to the end of the text. So "; -- done" holds no statement.
            at = end == std::string_view::npos ? text.size() : end + 1;
        } else if (text.substr(at, 2) == "/*") {
            auto end = text.find("*/", at + 2);
            at = end == std::string_view::npos ? text.size() : end + 2;
        } else {
            return true;
        }
    }
    return false;
}

std::string count_mismatch(size_t parameters, size_t values)
{
    return "the query has " + std::to_string(parameters) + " parameters but " + std::to_string(values) + " values were given";
}

// Binds the values, steps the statement to its end and adds to outcome, which may already hold
// results of earlier statements. The number of values must already match the parameters, and the
// statement must be rewound.
Result<void> step_statement(Connection& connection, Statement& statement, PageValues values, KeepRows keep, QueryOutcome& outcome)
{
    for (size_t i = 0; i < values.size(); ++i) {
        // SQLite counts parameters from 1, the values count from 0.
        if (auto bound = values.bind(statement, static_cast<int>(i + 1), i); !bound)
            return bound;
    }
    auto const changes_before = connection.total_changes();
    while (true) {
        auto step = statement.step();
        if (!step)
            return step.error();
        if (*step == StepResult::Done)
            break;
        // Without KeepRows::Yes the rows are still stepped through, so the statement takes full
        // effect, but they are not built.
        if (keep == KeepRows::Yes)
            outcome.rows.push_back(row_object(statement));
    }
    // SQLite keeps the count of the last data change across other statements, so it counts only
    // when this statement changed rows.
    if (connection.total_changes() != changes_before)
        outcome.rows_affected += connection.changes();
    return {};
}

Result<void> run_statement(Connection& connection, Statement& statement, PageValues values, KeepRows keep, QueryOutcome& outcome)
{
    // The result is held back so that the statement is rewound after a failure as well.
    auto ran = step_statement(connection, statement, values, keep, outcome);
    // A kept statement must not hold its read or its bound values until its next use.
    statement.rewind();
    return ran;
}

size_t parameter_count(Statement const& statement)
{
    return static_cast<size_t>(sqlite3_bind_parameter_count(statement.handle()));
}

// Runs a query of at most one statement without a savepoint of its own. statement is null when the
// query held just blanks or comments; then it has no parameters, and any value given is a
// mismatch.
Result<QueryOutcome> run_single(Connection& connection, Statement* statement, PageValues values, KeepRows keep)
{
    QueryOutcome outcome;
    size_t parameters = statement ? parameter_count(*statement) : 0;
    if (parameters != values.size())
        return make_error(count_mismatch(parameters, values.size()));
    if (statement) {
        if (auto ran = run_statement(connection, *statement, values, keep, outcome); !ran)
            return ran.error();
    }
    // This id belongs to the connection, so after a query that inserts nothing it is still that of
    // an earlier insert.
    outcome.last_insert_id = connection.last_insert_id();
    return outcome;
}

// Runs the statement with the values after `used` for its parameters and moves `used` past them.
Result<void> run_with_next_values(Connection& connection, Statement& statement, PageValues values, size_t& used, KeepRows keep,
    QueryOutcome& outcome)
{
    size_t parameters = parameter_count(statement);
    // With 4 values, 2 of them used, a statement of 3 parameters would need 5 and is refused
    // before it runs.
    if (used + parameters > values.size())
        return make_error("the query has more parameters than the " + std::to_string(values.size()) + " values given");
    // The slice starts at the statement's own first value, so its binding begins at parameter 1
    // again.
    if (auto ran = run_statement(connection, statement, values.subspan(used, parameters), keep, outcome); !ran)
        return ran;
    used += parameters;
    return {};
}

Result<QueryOutcome> finished(Connection& connection, QueryOutcome outcome, size_t used, PageValues values)
{
    // Leftover values show up here, after the statements have run. The error makes the surrounding
    // savepoint undo their changes.
    if (used != values.size())
        return make_error(count_mismatch(used, values.size()));
    outcome.last_insert_id = connection.last_insert_id();
    return outcome;
}

// Prepares each statement right before running it, so a later one may use a table that an earlier
// one creates. prepare_reused cuts the statement's text off the front of script, which moves the
// loop on.
Result<QueryOutcome> run_script(Connection& connection, std::string_view script, PageValues values, KeepRows keep)
{
    QueryOutcome outcome;
    size_t used = 0;
    while (holds_statement(script)) {
        auto statement = connection.prepare_reused(script);
        if (!statement)
            return statement.error();
        if (!*statement)
            continue;
        // The statement belongs to the connection and stays valid until the next prepare_reused,
        // so it is run to its end within this turn.
        if (auto ran = run_with_next_values(connection, **statement, values, used, keep, outcome); !ran)
            return ran.error();
    }
    return finished(connection, std::move(outcome), used, values);
}

// Each statement of the script, prepared once for all its runs.
Result<std::vector<Statement>> prepare_all(Connection& connection, std::string_view script)
{
    // Everything is prepared before anything runs, so the statements cannot refer to a table that
    // the same script creates. Empty stretches add no entry, so positions count real statements
    // from 0.
    std::vector<Statement> statements;
    while (holds_statement(script)) {
        auto prepared = connection.prepare_next(script);
        if (!prepared)
            return prepared.error();
        if (*prepared)
            statements.push_back(std::move(**prepared));
    }
    return statements;
}

// Runs the prepared statements in the order runs gives, where one may appear many times or not at
// all. If statement 0 has 2 parameters and statement 1 has 1, runs 0, 0, 1 take values 0-1, 2-3
// and 4, so exactly 5 must be given.
Result<QueryOutcome> run_listed(Connection& connection, std::string_view script, std::span<size_t const> runs, PageValues values, KeepRows keep)
{
    auto statements = prepare_all(connection, script);
    if (!statements)
        return statements.error();
    QueryOutcome outcome;
    size_t used = 0;
    for (size_t index : runs) {
        // Checked as each run comes up, so earlier runs may already have made changes; the
        // savepoint takes them back.
        if (index >= statements->size())
            return make_error("a run names statement " + std::to_string(index) + " but the query has " + std::to_string(statements->size()));
        if (auto ran = run_with_next_values(connection, (*statements)[index], values, used, keep, outcome); !ran)
            return ran.error();
    }
    return finished(connection, std::move(outcome), used, values);
}

Result<std::span<Json const>> value_list(Json const& values)
{
    if (!values.is_array())
        return make_error("values must be an array");
    // Views the array inside values without copying it, so values must outlive the span.
    return std::span<Json const>(values.get_ref<Json::array_t const&>());
}

// Runs the statements of a script inside a savepoint with transaction statements refused, so that a
// failure in any of them leaves none applied.
template<typename Run>
Result<QueryOutcome> in_query_savepoint(Connection& connection, Run run)
{
    return in_savepoint(connection, "page_query", [&] {
        // Set once the savepoint is open and cleared before it ends, because the refusal covers
        // SAVEPOINT and RELEASE too and would otherwise hit the savepoint's own statements.
        connection.set_transaction_statements_refused(true);
        // Kept in a variable so that the flag is cleared whether the run succeeded or failed; left
        // set, it would refuse the page's next BEGIN.
        Result<QueryOutcome> outcome = run();
        connection.set_transaction_statements_refused(false);
        return outcome;
    });
}

}

Result<QueryOutcome> run_query(Connection& connection, std::string_view query, Json const& values, KeepRows keep)
{
    auto list = value_list(values);
    if (!list)
        return list.error();

    // A copy, because preparing shortens it while query must stay whole for the script run below.
    std::string_view rest = query;
    auto first = connection.prepare_reused(rest);
    if (!first)
        return first.error();
    // Nothing more follows, so the query runs without a savepoint and may be a transaction
    // statement. "BEGIN" by itself works, while "BEGIN; DELETE FROM t" goes the other way and is
    // refused.
    if (!holds_statement(rest))
        return run_single(connection, *first, *list, keep);
    // Prepared again inside the savepoint, with transaction statements refused.
    return in_query_savepoint(connection, [&] { return run_script(connection, query, *list, keep); });
}

Result<QueryOutcome> run_query_runs(Connection& connection, std::string_view query, std::span<size_t const> runs, Json const& values, KeepRows keep)
{
    auto list = value_list(values);
    if (!list)
        return list.error();
    // Wrapping the list in PageValues selects the overload below, so JSON and packed values share
    // one path.
    return run_query_runs(connection, query, runs, PageValues(*list), keep);
}

Result<QueryOutcome> run_query_runs(Connection& connection, std::string_view query, std::span<size_t const> runs, PageValues values, KeepRows keep)
{
    // The savepoint is used even for a single run, so transaction statements are refused here in
    // every case.
    return in_query_savepoint(connection, [&] { return run_listed(connection, query, runs, values, keep); });
}

}
