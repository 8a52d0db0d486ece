/*
 * Converts between RFC 3339 text and whole UTC seconds. parse_rfc3339 checks a fixed-position
 * layout field by field with read_number and is_at, validates the calendar date, skips any
 * fraction, applies the zone offset and rejects trailing text. format_utc splits a time point into
 * its day and time of day and prints them with a Z suffix. The trash code uses both functions to
 * derive expiry times and to compare deletion times.
 */
#include "trash/bin_time.h"

#include <cstdio>

namespace duzarer {
namespace {

// Reads exactly `digits` decimal digits at pos.
std::optional<int> read_number(std::string_view text, std::size_t pos, std::size_t digits) {
    // The bound is checked first, so short input yields nothing instead of reading past the end.
    if (pos + digits > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        // Any character that is not a digit, including a sign or a space, rejects the whole field.
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // The widths used here are only 2 or 4 digits, so the value stays far below int overflow;
        // for example '2024' gives 2024.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool is_at(std::string_view text, std::size_t pos, char c) { return pos < text.size() && text[pos] == c; }

}  // namespace

std::optional<UtcSeconds> parse_rfc3339(std::string_view text) {
    using namespace std::chrono;
    const auto year = read_number(text, 0, 4);
    const auto month = read_number(text, 5, 2);
    const auto day = read_number(text, 8, 2);
    // Positions are fixed: the year is at 0-3, the dashes at 4 and 7, the month at 5-6 and the day
    // at 8-9.
    if (!year || !month || !day || !is_at(text, 4, '-') || !is_at(text, 7, '-')) return std::nullopt;
    if (!(is_at(text, 10, 'T') || is_at(text, 10, 't') || is_at(text, 10, ' '))) return std::nullopt;
    const auto hour = read_number(text, 11, 2);
    const auto minute = read_number(text, 14, 2);
    const auto second = read_number(text, 17, 2);
    if (!hour || !minute || !second || !is_at(text, 13, ':') || !is_at(text, 16, ':')) return std::nullopt;
    // 60 is allowed for a leap second. It is carried into the result as the next minute, so
    // 23:59:60 becomes 00:00:00 of the following day.
    if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

    const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    // ok() rejects month 0 or 13 and impossible days such as February 30, or February 29 in a year
    // that is not a leap year.
    if (!date.ok()) return std::nullopt;

    // The optional fraction and the zone start right after the seconds field.
    std::size_t pos = 19;
    if (is_at(text, pos, '.')) {
        ++pos;
        const std::size_t digits_start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        // A dot must be followed by at least one digit. The digits are otherwise ignored, so the
        // result is truncated to whole seconds.
        if (pos == digits_start) return std::nullopt;
    }
    int offset_minutes = 0;
    if (is_at(text, pos, 'Z') || is_at(text, pos, 'z')) {
        ++pos;
    } else if (is_at(text, pos, '+') || is_at(text, pos, '-')) {
        const int sign = text[pos] == '+' ? 1 : -1;
        const auto off_hour = read_number(text, pos + 1, 2);
        const auto off_minute = read_number(text, pos + 4, 2);
        // The offset must be exactly two digits, a colon at pos+3 and two more digits; a missing
        // colon or hour 24 gives nothing.
        if (!off_hour || !off_minute || !is_at(text, pos + 3, ':') || *off_hour > 23 || *off_minute > 59)
            return std::nullopt;
        // For example, -05:30 gives -330 minutes.
        offset_minutes = sign * (*off_hour * 60 + *off_minute);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything after the zone, even a trailing space, makes the whole text invalid.
    if (pos != text.size()) return std::nullopt;

    const auto local = sys_days{date} + hours{*hour} + minutes{*minute} + seconds{*second};
    // Subtracting the offset turns local time into UTC: 10:00+02:00 becomes 08:00Z, and an offset
    // of -330 minutes adds 5 h 30 min.
    return time_point_cast<seconds>(local - minutes{offset_minutes});
}

std::string format_utc(UtcSeconds time) {
    using namespace std::chrono;
    // floor, unlike truncation, keeps times before 1970 on the right day: one second before the
    // epoch falls on the previous day at 23:59:59.
    const auto day_start = floor<days>(time);
    const year_month_day date{day_start};
    // The remainder since midnight is never negative, so the hours stay within 0-23.
    const hh_mm_ss clock{time - day_start};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return buffer;
}

}  // namespace duzarer
