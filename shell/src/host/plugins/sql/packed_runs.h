#pragma once

#include <string_view>
#include <vector>

#include "host/command.h"
#include "host/plugins/sql/values.h"

namespace orvane::sql {

// A packed statement batch: what its JSON form carries beside the values (db, query, runs), and
// the values themselves, their text viewing the packed bytes.
struct PackedRuns {
    Json header;
    std::vector<PackedValue> values;
};

// The packed form of a statement batch, which spares a large batch the JSON parse of its values:
// a 32-bit little-endian length and that many bytes of a JSON object (db, query, runs); a 32-bit
// length and that many bytes of UTF-8, the texts of all text values back to back; then the values
// one after another, each a tag byte and its bytes: 0 null, 1 a 64-bit integer, 2 a double (both
// little-endian), 3 a 32-bit count of UTF-16 code units, the text being the next that many of the
// texts. The page counts in UTF-16 units because it encodes all texts in one go.
Result<PackedRuns> unpack_runs(std::string_view packed);

}
