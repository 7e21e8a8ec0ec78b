/*
 * Carries values between the page and SQLite: page values, as JSON or unpacked from a packed
 * batch, are bound to statement parameters, and the current result row comes back as a JSON
 * object. PageValues::bind picks the path by the form it holds. Both paths share bind_text for
 * text and end in bound, which turns SQLite's result code into a Result. Parameters count from 1,
 * columns from 0.
 */
#include "host/plugins/sql/values.h"

#include <limits>

#include "host/json_text.h"

namespace orvane::sql {

namespace {

int bind_text(sqlite3_stmt* statement, int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text before returning; bind_value needs that for the
    // temporary string json_text gives it. The explicit length means no terminating NUL is
    // required.
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bind_number(sqlite3_stmt* statement, int index, Json const& value)
{
    if (value.is_number_integer() && !value.is_number_unsigned())
        return sqlite3_bind_int64(statement, index, value.get<int64_t>());
    if (value.is_number_unsigned()) {
        // Past the signed range SQLite itself reads an integer literal as a real.
        auto number = value.get<uint64_t>();
        // 9223372036854775807 still binds as an integer; 9223372036854775808 goes on as a real,
        // since the cast would turn it negative.
        if (number <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return sqlite3_bind_int64(statement, index, static_cast<int64_t>(number));
        return sqlite3_bind_double(statement, index, static_cast<double>(number));
    }
    return sqlite3_bind_double(statement, index, value.get<double>());
}

Json column_value(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return static_cast<int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8
        // form. The copy is needed because SQLite's pointer dies with the next step.
        auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(statement, column));
        return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        // SQLite gives a null pointer for an empty blob; the size is then 0 and the loop never
        // reads it.
        auto const* bytes = static_cast<unsigned char const*>(sqlite3_column_blob(statement, column));
        Json array = Json::array();
        for (int i = 0, size = sqlite3_column_bytes(statement, column); i < size; ++i)
            array.push_back(bytes[i]);
        return array;
    }
    default:
        return nullptr;
    }
}

Result<void> bound(sqlite3_stmt* handle, int code)
{
    // The message belongs to the connection, not the statement, so it is read before another call
    // on that connection can replace it.
    if (code != SQLITE_OK)
        return make_error(sqlite3_errmsg(sqlite3_db_handle(handle)));
    return {};
}

int bind_packed(sqlite3_stmt* handle, int index, PackedValue const& value)
{
    switch (value.kind) {
    case PackedValue::Kind::Integer:
        return sqlite3_bind_int64(handle, index, value.integer);
    case PackedValue::Kind::Real:
        return sqlite3_bind_double(handle, index, value.real);
    case PackedValue::Kind::Text:
        return bind_text(handle, index, value.text);
    case PackedValue::Kind::Null:
        break;
    }
    return sqlite3_bind_null(handle, index);
}

}

Result<void> PageValues::bind(Statement& statement, int index, size_t at) const
{
    // Neither span checks its bounds: `at` must be below size().
    if (auto const* json = std::get_if<std::span<Json const>>(&m_values))
        return bind_value(statement, index, (*json)[at]);
    auto* handle = statement.handle();
    return bound(handle, bind_packed(handle, index, std::get<std::span<PackedValue const>>(m_values)[at]));
}

Result<void> bind_value(Statement& statement, int index, Json const& value)
{
    auto* handle = statement.handle();
    int code = SQLITE_OK;
    if (value.is_null())
        code = sqlite3_bind_null(handle, index);
    else if (value.is_boolean())
        code = sqlite3_bind_int(handle, index, value.get<bool>() ? 1 : 0);
    else if (value.is_number())
        code = bind_number(handle, index, value);
    else if (value.is_string())
        code = bind_text(handle, index, value.get_ref<std::string const&>());
    else
        code = bind_text(handle, index, json_text(value));
    return bound(handle, code);
}

Json row_object(Statement& statement)
{
    auto* handle = statement.handle();
    Json row = Json::object();
    // Columns that share a name share a key and the last one wins: SELECT 1 AS a, 2 AS a gives
    // {"a": 2}.
    for (int column = 0, count = sqlite3_column_count(handle); column < count; ++column)
        row[sqlite3_column_name(handle, column)] = column_value(handle, column);
    return row;
}

}
