#pragma once

#include <string_view>

#include "host/command.h"

namespace orvane::sql {

// The packed form of a statement batch, which spares a large batch the JSON parse of its values:
// a 32-bit little-endian length, that many bytes of a JSON object (db, query, runs), then the
// values one after another, each a tag byte and its bytes: 0 null, 1 a 64-bit integer, 2 a double
// (both little-endian), 3 a 32-bit length and that many bytes of UTF-8 text.
// Gives the object with the values added as "values", as the JSON form carries them.
Result<Json> unpack_runs(std::string_view packed);

}
