#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace orvane {

// JSON text of a value whose strings may hold bytes that are not UTF-8 (file names, system
// messages, database text): those become U+FFFD instead of an exception, which would otherwise
// fly out of a GTK, curl or Asio callback.
inline std::string json_text(nlohmann::json const& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}
