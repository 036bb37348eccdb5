/*
 * Formats and reads UTC timestamps. format breaks a time into calendar fields with gmtime_r. parse
 * checks every character position and field range by hand, then turns the fields into seconds with
 * timegm and applies the offset.
 */
#include "support/Iso8601.h"

#include <cstdio>
#include <ctime>

namespace tolvane::Iso8601 {
namespace {

// Reads exactly `count` ASCII digits at `at`. It returns false when the text is too short or any
// character is not a digit, and then leaves `out` untouched.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size())
        return false;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

bool daysInMonthHolds(int year, int month, int day) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // This is the Gregorian rule: 2000 is a leap year and 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int limit = month == 2 && leap ? 29 : days[month - 1];
    return day >= 1 && day <= limit;
}

} // namespace

std::string format(SystemTime time) {
    // This floors rather than truncating toward zero, so half a second before the epoch formats as
    // 1969-12-31T23:59:59Z.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::optional<SystemTime> parse(std::string_view text) {
    int year, month, day, hour, minute, second;
    if (text.size() < 20 || !digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    // A leap second (60) is let through, and timegm carries it into the next minute.
    if (month < 1 || month > 12 || !daysInMonthHolds(year, month, day) || hour > 23 || minute > 59 ||
        second > 60)
        return std::nullopt;

    long offsetSeconds = 0;
    const auto zone = text.substr(19);
    if (zone != "Z") {
        int oh, om;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digits(zone, 1, 2, oh) ||
            zone[3] != ':' || !digits(zone, 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // An offset is local time minus UTC, so it is subtracted: "2026-12-14T19:13:47+02:00"
        // gives 17:13:47 UTC.
        offsetSeconds = (zone[0] == '+' ? 1 : -1) * (oh * 3600L + om * 60L);
    }

    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    const std::time_t utc = timegm(&tm) - offsetSeconds;
    // SystemTime counts nanoseconds in 64 bits, about 9.2 billion seconds either side of the
    // epoch. Seconds beyond that would not fit.
    constexpr auto latest =
        std::chrono::duration_cast<std::chrono::seconds>(SystemTime::duration::max()).count();
    if (utc > latest || utc < -latest)
        return std::nullopt;
    return SystemTime(std::chrono::seconds(utc));
}

} // namespace tolvane::Iso8601
