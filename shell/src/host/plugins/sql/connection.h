#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "host/plugins/sql/sqlite_handles.h"
#include "host/result.h"

namespace orvane::sql {

enum class StepResult { Row, Done };

// One prepared statement; finalised when it goes.
class Statement {
public:
    explicit Statement(sqlite3_stmt* handle)
        : m_handle(handle)
    {
    }

    sqlite3_stmt* handle() const { return m_handle.get(); }
    // Makes the statement ready to run again with fresh parameters.
    void rewind();
    // A row is ready, or the statement has run to its end; a failure carries SQLite's text.
    Result<StepResult> step();

    // A column of the row step made ready (0-based). The text stays valid until the next step;
    // nothing for NULL. The integer is nothing unless an integer is stored there.
    std::optional<std::string_view> text_column(int column) const;
    std::optional<int64_t> integer_column(int column) const;

private:
    SqliteStatement m_handle;
};

// One open database file with foreign keys enforced and write-ahead logging.
class Connection {
public:
    // Creates the file when it is missing; its folder must exist.
    static Result<Connection> open(std::filesystem::path const& file);

    sqlite3* handle() const { return m_handle.get(); }
    std::string error_message() const { return sqlite3_errmsg(m_handle.get()); }

    // Prepares the first statement of sql and drops its text from the front of sql. Nothing is
    // prepared (and no failure returned) when only blanks or comments were left. sql must end where
    // its text's terminating NUL stands (the rest of a std::string), so that SQLite reads it in place
    // instead of copying the rest of a long script for every statement.
    Result<std::optional<Statement>> prepare_next(std::string_view& sql);

    // As prepare_next, but keeps the statement for the next text that begins the same way, so the
    // page's repeated queries and a script of repeated statements are parsed once. The statement is
    // rewound and stays valid until the next call.
    Result<Statement*> prepare_reused(std::string_view& sql);

    // Runs every statement of a script, stopping at the first failure.
    Result<void> execute_script(std::string const& script);

    // While set, prepare_next refuses BEGIN, COMMIT, ROLLBACK, SAVEPOINT and RELEASE, so that a
    // script wrapped in a savepoint of ours cannot end it.
    void set_transaction_statements_refused(bool refused) { m_state->refuse_transaction_statements = refused; }

    int64_t last_insert_id() const { return sqlite3_last_insert_rowid(m_handle.get()); }
    int64_t changes() const { return sqlite3_changes64(m_handle.get()); }
    int64_t total_changes() const { return sqlite3_total_changes64(m_handle.get()); }
    bool in_transaction() const { return !sqlite3_get_autocommit(m_handle.get()); }

private:
    // Lives apart from the connection object, whose address changes on a move, because SQLite's
    // authorizer keeps a pointer to it.
    struct State {
        bool refuse_transaction_statements { false };
        bool refused_transaction_statement { false };
        bool saw_transaction_statement { false };
    };

    struct Reused {
        std::string text;
        Statement statement;
    };

    Connection(sqlite3* handle, std::unique_ptr<State> state);
    static int authorize(void* state, int action, char const*, char const*, char const*, char const*);

    std::unique_ptr<State> m_state;
    SqliteConnection m_handle;
    // Declared after the handle so that the statements are finalised before it closes. Most recently
    // used first.
    std::list<Reused> m_reused;
    std::optional<Statement> m_unreused;
};

}
