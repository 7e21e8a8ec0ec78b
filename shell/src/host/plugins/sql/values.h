#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

#include "host/command.h"
#include "host/plugins/sql/connection.h"

namespace orvane::sql {

// One value of a packed statement batch; text views the batch's bytes, which outlive the run.
struct PackedValue {
    enum class Kind : uint8_t { Null, Integer, Real, Text };
    Kind kind { Kind::Null };
    int64_t integer { 0 };
    double real { 0 };
    std::string_view text;
};

// The values of one call, bound to parameters in order: as the page's JSON, or unpacked from a
// packed batch, which binds them without building JSON values first.
class PageValues {
public:
    PageValues(std::span<Json const> json)
        : m_values(json)
    {
    }
    PageValues(std::span<PackedValue const> packed)
        : m_values(packed)
    {
    }

    size_t size() const
    {
        return std::visit([](auto const& values) { return values.size(); }, m_values);
    }
    PageValues subspan(size_t at, size_t count) const
    {
        return std::visit([&](auto const& values) { return PageValues(values.subspan(at, count)); }, m_values);
    }
    // Binds the value at `at` to the parameter `index` (1-based), as bind_value does.
    Result<void> bind(Statement& statement, int index, size_t at) const;

private:
    std::variant<std::span<Json const>, std::span<PackedValue const>> m_values;
};

// Binds one page value to a parameter (1-based): null, booleans as 1 and 0, integers as integers,
// other numbers as reals, text as text; arrays and objects as their JSON text.
Result<void> bind_value(Statement& statement, int index, Json const& value);

// The current row as an object keyed by column name, each value in SQLite's own type; blobs
// become arrays of byte values.
Json row_object(Statement& statement);

}
