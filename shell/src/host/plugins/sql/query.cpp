#include "host/plugins/sql/query.h"

#include <span>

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

Result<void> step_statement(Connection& connection, Statement& statement, std::span<Json const> values, KeepRows keep, QueryOutcome& outcome)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (auto bound = bind_value(statement, static_cast<int>(i + 1), values[i]); !bound)
            return bound;
    }
    auto const changes_before = connection.total_changes();
    while (true) {
        auto step = statement.step();
        if (!step)
            return step.error();
        if (*step == StepResult::Done)
            break;
        if (keep == KeepRows::Yes)
            outcome.rows.push_back(row_object(statement));
    }
    // SQLite keeps the count of the last data change across other statements, so it counts only
    // when this statement changed rows.
    if (connection.total_changes() != changes_before)
        outcome.rows_affected += connection.changes();
    return {};
}

Result<void> run_statement(Connection& connection, Statement& statement, std::span<Json const> values, KeepRows keep, QueryOutcome& outcome)
{
    auto ran = step_statement(connection, statement, values, keep, outcome);
    // A kept statement must not hold its read or its bound values until its next use.
    statement.rewind();
    return ran;
}

size_t parameter_count(Statement const& statement)
{
    return static_cast<size_t>(sqlite3_bind_parameter_count(statement.handle()));
}

Result<QueryOutcome> run_single(Connection& connection, Statement* statement, std::span<Json const> values, KeepRows keep)
{
    QueryOutcome outcome;
    size_t parameters = statement ? parameter_count(*statement) : 0;
    if (parameters != values.size())
        return make_error(count_mismatch(parameters, values.size()));
    if (statement) {
        if (auto ran = run_statement(connection, *statement, values, keep, outcome); !ran)
            return ran.error();
    }
    outcome.last_insert_id = connection.last_insert_id();
    return outcome;
}

Result<QueryOutcome> run_script(Connection& connection, std::string_view script, std::span<Json const> values, KeepRows keep)
{
    QueryOutcome outcome;
    size_t used = 0;
    while (holds_statement(script)) {
        auto statement = connection.prepare_reused(script);
        if (!statement)
            return statement.error();
        if (!*statement)
            continue;
        size_t parameters = parameter_count(**statement);
        if (used + parameters > values.size())
            return make_error("the query has more parameters than the " + std::to_string(values.size()) + " values given");
        if (auto ran = run_statement(connection, **statement, values.subspan(used, parameters), keep, outcome); !ran)
            return ran.error();
        used += parameters;
    }
    if (used != values.size())
        return make_error(count_mismatch(used, values.size()));
    outcome.last_insert_id = connection.last_insert_id();
    return outcome;
}

}

Result<QueryOutcome> run_query(Connection& connection, std::string_view query, Json const& values, KeepRows keep)
{
    if (!values.is_array())
        return make_error("values must be an array");
    std::span<Json const> list(values.get_ref<Json::array_t const&>());

    std::string_view rest = query;
    auto first = connection.prepare_reused(rest);
    if (!first)
        return first.error();
    if (!holds_statement(rest))
        return run_single(connection, *first, list, keep);

    // Prepared again inside the savepoint, with transaction statements refused.
    if (auto opened = connection.execute_script("SAVEPOINT page_query"); !opened)
        return opened.error();
    connection.set_transaction_statements_refused(true);
    auto outcome = run_script(connection, query, list, keep);
    connection.set_transaction_statements_refused(false);
    if (outcome) {
        auto released = connection.execute_script("RELEASE page_query");
        if (released)
            return outcome;
        outcome = released.error();
    }
    // Undo this query only; a transaction the page opened before stays open.
    (void)connection.execute_script("ROLLBACK TO page_query; RELEASE page_query");
    return outcome;
}

}
