#include "host/plugins/sql/connection.h"

#include <limits>

namespace orvane::sql {

namespace {

// How long a statement waits for another process (such as the sqlite3 tool) to release a lock.
constexpr int BUSY_TIMEOUT_MS = 5000;

// Enough for the page's distinct queries of one task; parsing a rare one again is cheap.
constexpr size_t REUSED_STATEMENTS = 64;

// A kept text stands for the first statement of sql when it is a whole statement ending in ";" at
// the front of sql, or the whole of sql.
bool begins_with_statement(std::string_view sql, std::string_view text)
{
    return sql.starts_with(text) && (text.ends_with(';') || sql.size() == text.size());
}

}

void Statement::rewind()
{
    sqlite3_reset(m_handle.get());
    sqlite3_clear_bindings(m_handle.get());
}

Result<StepResult> Statement::step()
{
    int code = sqlite3_step(m_handle.get());
    if (code == SQLITE_ROW)
        return StepResult::Row;
    if (code == SQLITE_DONE)
        return StepResult::Done;
    return make_error(sqlite3_errmsg(sqlite3_db_handle(m_handle.get())));
}

std::optional<std::string_view> Statement::text_column(int column) const
{
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(m_handle.get(), column));
    if (!text)
        return std::nullopt;
    return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(m_handle.get(), column)));
}

std::optional<int64_t> Statement::integer_column(int column) const
{
    if (sqlite3_column_type(m_handle.get(), column) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(m_handle.get(), column);
}

Connection::Connection(sqlite3* handle, std::unique_ptr<State> state)
    : m_state(std::move(state))
    , m_handle(handle)
{
}

Result<Connection> Connection::open(std::filesystem::path const& file)
{
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    Connection connection(raw, std::make_unique<State>());
    if (code != SQLITE_OK)
        return make_error(raw ? connection.error_message() : sqlite3_errstr(code));
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, BUSY_TIMEOUT_MS);
    sqlite3_set_authorizer(raw, &Connection::authorize, connection.m_state.get());
    // The schema's cascades rely on enforced foreign keys; WAL lets readers run beside the writer.
    if (auto set = connection.execute_script("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;"); !set)
        return set.error();
    return connection;
}

int Connection::authorize(void* state, int action, char const*, char const*, char const*, char const*)
{
    auto& flags = *static_cast<State*>(state);
    if (action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT)
        flags.saw_transaction_statement = true;
    if (flags.refuse_transaction_statements && (action == SQLITE_TRANSACTION || action == SQLITE_SAVEPOINT)) {
        flags.refused_transaction_statement = true;
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

Result<std::optional<Statement>> Connection::prepare_next(std::string_view& sql)
{
    if (sql.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return make_error("the query is too long");
    sqlite3_stmt* raw = nullptr;
    char const* tail = nullptr;
    m_state->refused_transaction_statement = false;
    m_state->saw_transaction_statement = false;
    // The length counts the terminating NUL: without it SQLite copies the text first.
    int code = sqlite3_prepare_v2(m_handle.get(), sql.data(), static_cast<int>(sql.size() + 1), &raw, &tail);
    // SQLite's own text for this case is only "not authorized".
    if (code != SQLITE_OK && m_state->refused_transaction_statement)
        return make_error("a transaction statement must be sent on its own, not inside a script of several statements");
    if (code != SQLITE_OK)
        return make_error(error_message());
    sql.remove_prefix(static_cast<size_t>(tail - sql.data()));
    if (!raw)
        return std::optional<Statement> {};
    return std::optional<Statement> { Statement(raw) };
}

Result<Statement*> Connection::prepare_reused(std::string_view& sql)
{
    for (auto it = m_reused.begin(); it != m_reused.end(); ++it) {
        if (!begins_with_statement(sql, it->text))
            continue;
        m_reused.splice(m_reused.begin(), m_reused, it);
        sql.remove_prefix(it->text.size());
        it->statement.rewind();
        return &it->statement;
    }
    std::string_view rest = sql;
    auto prepared = prepare_next(rest);
    if (!prepared)
        return prepared.error();
    std::string_view text = sql.substr(0, sql.size() - rest.size());
    sql = rest;
    if (!*prepared)
        return nullptr;
    // A transaction statement is prepared each time, so that the refusal inside scripts still sees it.
    if (m_state->saw_transaction_statement) {
        m_unreused = std::move(*prepared);
        return &*m_unreused;
    }
    if (m_reused.size() >= REUSED_STATEMENTS)
        m_reused.pop_back();
    m_reused.push_front({ std::string(text), std::move(**prepared) });
    return &m_reused.front().statement;
}

Result<void> Connection::execute_script(std::string const& script)
{
    char* message = nullptr;
    if (sqlite3_exec(m_handle.get(), script.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    std::string text = message ? message : error_message();
    sqlite3_free(message);
    return make_error(std::move(text));
}

}
