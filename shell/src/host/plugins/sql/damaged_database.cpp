/*
 * Tells a damaged SQLite file from one that merely cannot be used right now, and moves a damaged
 * one out of the way. The check opens the file read-only and runs SQLite's quick check over it.
 * The move renames the database first and then its two side files with the same time stamp, so the
 * three still belong together under the new name.
 */
#include "host/plugins/sql/damaged_database.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/plugins/sql/sqlite_handles.h"

namespace orvane::sql {

namespace {

bool is_damage_code(int code)
{
    // Extended result codes keep the primary code in their low byte, so every variant of
    // SQLITE_CORRUPT matches here.
    int const primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}

bool reads_as_damaged(std::filesystem::path const& file)
{
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands back a handle even when opening fails, so it gets its owner before the
    // code is looked at.
    SqliteConnection database(raw);
    if (code != SQLITE_OK)
        return is_damage_code(code);
    sqlite3_stmt* statement_raw = nullptr;
    code = sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &statement_raw, nullptr);
    SqliteStatement statement(statement_raw);
    if (code != SQLITE_OK)
        return is_damage_code(sqlite3_extended_errcode(raw));
    code = sqlite3_step(statement_raw);
    if (code != SQLITE_ROW)
        return is_damage_code(sqlite3_extended_errcode(raw));
    auto const* first = reinterpret_cast<char const*>(sqlite3_column_text(statement_raw, 0));
    // A sound database gives the single row "ok"; other text describes a problem found.
    return !first || std::strcmp(first, "ok") != 0;
}

Result<std::filesystem::path> set_damaged_aside(std::filesystem::path const& file)
{
    auto const stamp = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto const aside = file.string() + ".damaged-" + std::to_string(stamp);
    if (std::rename(file.c_str(), aside.c_str()) != 0)
        return make_error("cannot set the damaged database " + file.string() + " aside: " + std::strerror(errno));
    // The log belongs to the damaged file; beside a new one it would be replayed into it.
    for (char const* suffix : { "-wal", "-shm" }) {
        auto const from = file.string() + suffix;
        // A missing side file is normal, for instance after a clean close, so ENOENT is passed
        // over.
        if (std::rename(from.c_str(), (aside + suffix).c_str()) != 0 && errno != ENOENT)
            return make_error("cannot set " + from + " aside: " + std::strerror(errno));
    }
    return std::filesystem::path(aside);
}

}
