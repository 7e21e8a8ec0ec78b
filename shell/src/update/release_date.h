#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::update {

// A release's publication time in the offset the server gave; never converted.
struct ReleaseDate {
    int year { 0 };
    int month { 0 };
    int day { 0 };
    int hour { 0 };
    int minute { 0 };
    int second { 0 };
    uint32_t nanosecond { 0 };
    int offset_seconds { 0 };
};

// An RFC 3339 timestamp such as "2025-06-01T03:04:05+09:00" or "2025-06-01T03:04:05.25Z".
std::optional<ReleaseDate> parse_release_date(std::string_view text);

// "2025-06-01 3:04:05.0 +09:00:00": hour without a leading zero, the fraction without trailing
// zeros but with at least one digit, the offset with its seconds.
std::string format_release_date(ReleaseDate const& date);

}
