/*
 * Turns a timestamp into calendar fields plus a zone offset, and prints such fields back in
 * another layout. Parsing reads digits at fixed positions, then checks separators and ranges, and
 * last walks the fraction and zone, whose lengths vary. A step that fails gives no date at all.
 * The offset is stored beside the local time and does not shift it.
 */
#include "update/release_date.h"

#include <cstdio>
#include <cstdlib>

namespace orvane::update {

namespace {

std::optional<int> digits(std::string_view text, size_t at, size_t count)
{
    // Tested before a character is read, so the parser can ask for fixed positions in a text of
    // any length.
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month)
{
    static int const DAYS[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && is_leap_year(year) ? 29 : DAYS[month - 1];
}

}

std::optional<ReleaseDate> parse_release_date(std::string_view text)
{
    auto year = digits(text, 0, 4);
    auto month = digits(text, 5, 2);
    auto day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2);
    auto minute = digits(text, 14, 2);
    auto second = digits(text, 17, 2);
    // The fixed part fills positions 0 to 18, and position 19, read below, has to exist as the
    // start of a fraction or a zone.
    if (!year || !month || !day || !hour || !minute || !second || text.size() < 20)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // The month is tested before the day because days_in_month indexes its table with month - 1. A
    // second of 60 is refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;

    ReleaseDate date { *year, *month, *day, *hour, *minute, *second, 0, 0 };
    size_t at = 19;
    if (text[at] == '.') {
        size_t start = ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        size_t count = at - start;
        if (count == 0 || count > 9)
            return std::nullopt;
        date.nanosecond = static_cast<uint32_t>(*digits(text, start, count));
        // Scales the fraction to nanoseconds: ".25" gives 25 with a count of 2, and seven
        // multiplications by ten make 250000000.
        for (size_t i = count; i < 9; ++i)
            date.nanosecond *= 10;
    }
    auto zone = text.substr(at);
    if (zone == "Z" || zone == "z")
        return date;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':')
        return std::nullopt;
    auto offset_hours = digits(zone, 1, 2);
    auto offset_minutes = digits(zone, 4, 2);
    if (!offset_hours || !offset_minutes || *offset_hours > 23 || *offset_minutes > 59)
        return std::nullopt;
    date.offset_seconds = (*offset_hours * 3600 + *offset_minutes * 60) * (zone[0] == '-' ? -1 : 1);
    return date;
}

std::string format_release_date(ReleaseDate const& date)
{
    char fraction[10];
    std::snprintf(fraction, sizeof fraction, "%09u", date.nanosecond);
    std::string decimals(fraction);
    // Stops at one digit, so 250000000 prints as "25" and zero as "0".
    while (decimals.size() > 1 && decimals.back() == '0')
        decimals.pop_back();
    // The sign is printed on its own, so the parts are taken from the absolute value: -12600
    // becomes "-03:30:00".
    int offset = std::abs(date.offset_seconds);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %d:%02d:%02d.%s %c%02d:%02d:%02d", date.year, date.month, date.day,
        date.hour, date.minute, date.second, decimals.c_str(), date.offset_seconds < 0 ? '-' : '+', offset / 3600,
        offset / 60 % 60, offset % 60);
    return text;
}

}
