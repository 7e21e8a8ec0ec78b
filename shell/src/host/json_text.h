#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace orvane {

// JSON text of a value whose strings may hold bytes that are not UTF-8 (file names, system
// messages, database text): those become U+FFFD instead of an exception, which would otherwise
// fly out of a GTK, curl or Asio callback. It takes the ordered type, so a record keeps its
// key order instead of being converted to a sorted object on the way.
inline std::string json_text(nlohmann::ordered_json const& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}
