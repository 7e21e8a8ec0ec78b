/*
 * Brings a database's schema up to date and keeps a record of what was applied. The forward
 * migrations are sorted by version, the stored records are checked against them, and those without
 * a record are run in turn. Checking comes before the first change, so a database that does not
 * match the list gets no new migration. A migration's SQL and its record share one transaction, so
 * neither is committed without the other.
 */
#include "host/plugins/sql/migration_runner.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <openssl/evp.h>

namespace orvane::sql {

namespace {

// One row of the migrations table, with the checksum as raw bytes.
struct Recorded {
    int64_t version;
    bool success;
    std::string checksum;
};

// Gives the 48 raw bytes of the digest, not hexadecimal text, so they compare directly with the
// stored BLOB.
std::string sha384(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha384(), nullptr);
    return std::string(reinterpret_cast<char const*>(digest), size);
}

std::string migration_name(int64_t version)
{
    return "migration " + std::to_string(version);
}

// Prepares the first statement of sql and turns an empty result into an error, so callers can use
// the statement without another check. Taking a std::string keeps the text NUL-terminated, as
// prepare_next requires.
Result<Statement> prepare(Connection& connection, std::string const& sql)
{
    std::string_view text = sql;
    auto statement = connection.prepare_next(text);
    if (!statement)
        return statement.error();
    if (!*statement)
        return make_error("no statement in: " + sql);
    // The outer dereference opens the Result, the inner one the optional; the statement is moved
    // because it owns its handle.
    return std::move(**statement);
}

Result<std::vector<Recorded>> read_records(Connection& connection)
{
    auto statement = prepare(connection, std::string("SELECT version, success, checksum FROM ") + MIGRATIONS_TABLE + " ORDER BY version");
    if (!statement)
        return statement.error();
    std::vector<Recorded> records;
    while (true) {
        auto step = statement->step();
        if (!step)
            return step.error();
        if (*step == StepResult::Done)
            return records;
        auto* handle = statement->handle();
        // The blob is fetched before its size, the order SQLite advises. SQLite gives a null
        // pointer for an empty blob, which the fallback below turns into an empty string.
        auto const* checksum = static_cast<char const*>(sqlite3_column_blob(handle, 2));
        records.push_back({ sqlite3_column_int64(handle, 0), sqlite3_column_int(handle, 1) != 0,
            std::string(checksum ? checksum : "", static_cast<size_t>(sqlite3_column_bytes(handle, 2))) });
    }
}

// Compares the stored records with the migrations this program knows. known holds forward
// migrations, so a recorded version listed just as a backward one counts as unknown.
Result<void> check_records(std::vector<Recorded> const& records, std::vector<Migration const*> const& known)
{
    // A pass of its own, so that a half-done migration is reported ahead of any unknown or changed
    // one, whatever their versions.
    for (auto const& record : records) {
        if (!record.success)
            return make_error(migration_name(record.version) + " was left half done; the database must be repaired before use");
    }
    for (auto const& record : records) {
        auto it = std::find_if(known.begin(), known.end(), [&](auto const* migration) { return migration->version == record.version; });
        if (it == known.end())
            return make_error(migration_name(record.version) + " was applied to the database but is unknown to this program");
        // The hash covers the exact text, so even a changed blank or line ending in an applied
        // migration is refused. Change the schema with a new version instead.
        if (sha384((*it)->sql) != record.checksum)
            return make_error(migration_name(record.version) + " was changed after it was applied to the database");
    }
    return {};
}

// Writes the row for a migration that has just run. It belongs inside the transaction of
// apply_one, which undoes the row together with the migration when a step here fails.
Result<void> record(Connection& connection, Migration const& migration, int64_t elapsed_ns)
{
    // The time goes in as -1 and is replaced by the update below; both happen before the commit,
    // so other connections do not see the placeholder.
    auto insert = prepare(connection, std::string("INSERT INTO ") + MIGRATIONS_TABLE
            + " (version, description, success, checksum, execution_time) VALUES (?, ?, 1, ?, -1)");
    if (!insert)
        return insert.error();
    auto checksum = sha384(migration.sql);
    sqlite3_bind_int64(insert->handle(), 1, migration.version);
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the statement does not depend on how
    // long these strings live.
    sqlite3_bind_text64(insert->handle(), 2, migration.description.data(), migration.description.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_blob64(insert->handle(), 3, checksum.data(), checksum.size(), SQLITE_TRANSIENT);
    if (auto done = insert->step(); !done)
        return done.error();

    auto timing = prepare(connection, std::string("UPDATE ") + MIGRATIONS_TABLE + " SET execution_time = ? WHERE version = ?");
    if (!timing)
        return timing.error();
    sqlite3_bind_int64(timing->handle(), 1, elapsed_ns);
    sqlite3_bind_int64(timing->handle(), 2, migration.version);
    if (auto done = timing->step(); !done)
        return done.error();
    return {};
}

Result<void> apply_one(Connection& connection, Migration const& migration)
{
    // IMMEDIATE takes the write lock at the start, so a competing writer makes this fail before
    // any of the migration has run.
    if (auto begun = connection.execute_script("BEGIN IMMEDIATE"); !begun)
        return begun;
    // A steady clock, so that setting the system time cannot distort the measured duration.
    auto started = std::chrono::steady_clock::now();
    auto applied = connection.execute_script(migration.sql);
    if (applied) {
        auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
        applied = record(connection, migration, elapsed.count());
    }
    if (applied)
        applied = connection.execute_script("COMMIT");
    // Reached when the SQL, its record or the commit failed. The result of the rollback is dropped
    // so that the caller gets the error that caused it.
    if (!applied) {
        (void)connection.execute_script("ROLLBACK");
        return make_error(migration_name(migration.version) + " (" + migration.description + ") failed: " + applied.error().message);
    }
    return {};
}

}

Result<void> apply_migrations(Connection& connection, std::span<Migration const> migrations)
{
    // Holds pointers into the caller's list, which must stay unchanged until this call returns.
    std::vector<Migration const*> forward;
    for (auto const& migration : migrations) {
        if (migration.kind == MigrationKind::Forward)
            forward.push_back(&migration);
    }
    std::sort(forward.begin(), forward.end(), [](auto const* a, auto const* b) { return a->version < b->version; });
    // Sorting has put equal versions side by side, so comparing neighbours finds them: 3, 1, 3
    // becomes 1, 3, 3 and is refused.
    for (size_t i = 1; i < forward.size(); ++i) {
        if (forward[i]->version == forward[i - 1]->version)
            return make_error(migration_name(forward[i]->version) + " is listed twice");
    }

    auto created = connection.execute_script(std::string("CREATE TABLE IF NOT EXISTS ") + MIGRATIONS_TABLE + " ("
        "version INTEGER PRIMARY KEY, "
        "description TEXT NOT NULL, "
        "installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
        "success BOOLEAN NOT NULL, "
        "checksum BLOB NOT NULL, "
        "execution_time INTEGER NOT NULL)");
    if (!created)
        return make_error("cannot create the migration records: " + created.error().message);
    auto records = read_records(connection);
    if (!records)
        return make_error("cannot read the migration records: " + records.error().message);
    if (auto checked = check_records(*records, forward); !checked)
        return checked;

    for (auto const* migration : forward) {
        // Each version is looked up by itself rather than compared with the newest record. With 1
        // and 3 recorded and 1, 2, 3 listed, 2 is still applied.
        bool const recorded = std::any_of(records->begin(), records->end(), [&](auto const& r) { return r.version == migration->version; });
        if (recorded)
            continue;
        // Stops at the first failure. Migrations applied earlier in this loop are already
        // committed and will be skipped on the next start.
        if (auto applied = apply_one(connection, *migration); !applied)
            return applied;
    }
    return {};
}

}
