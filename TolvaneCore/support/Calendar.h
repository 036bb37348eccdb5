#pragma once

#include "support/Iso8601.h"
#include "support/TimeZone.h"

#include <optional>

namespace tolvane {

/** Wall-clock fields of a date without a zone: 2026-09-25 22:10:04. */
struct DateComponents {
    int year = 1970;
    int month = 1; ///< 1 to 12
    int day = 1;
    int hour = 0; ///< 0 to 23
    int minute = 0;
    int second = 0;

    bool operator==(const DateComponents&) const = default;
};

/** The instants from `start` up to, not including, `end`. */
struct DateInterval {
    SystemTime start;
    SystemTime end;

    bool operator==(const DateInterval&) const = default;
};

/**
    The Gregorian calendar in one time zone, with weeks that begin on a chosen weekday: what turns
    instants into wall-clock dates and weeks, and back. Answers are nothing where the calendar has
    no date, such as an instant beyond the range SystemTime holds.

    Wall times that a zone skips (02:30 on the day clocks go forward an hour) are read as the same
    time after the change (03:30); wall times it passes twice are read as the first of the two. A
    plain value; any thread may use it.
*/
class Calendar {
public:
    /** `firstWeekday` from 1 (Sunday) to 7 (Saturday); other values throw std::invalid_argument. */
    explicit Calendar(TimeZone timeZone, int firstWeekday = 1);

    const TimeZone& timeZone() const { return timeZone_; }
    int firstWeekday() const { return firstWeekday_; }

    /** The instant of the wall-clock `components`; fields out of range carry over (13th month → January). */
    std::optional<SystemTime> date(const DateComponents& components) const;
    std::optional<DateComponents> components(SystemTime time) const;
    /**
        The week holding `time`: from the start of the day of its first weekday up to the start of
        the next week's, so a week in which clocks change lasts an hour more or less than 7 days.
    */
    std::optional<DateInterval> weekInterval(SystemTime time) const;
    /** `weeks` weeks later (earlier when negative) at the same wall-clock time. */
    std::optional<SystemTime> addingWeeks(int weeks, SystemTime time) const;

    bool operator==(const Calendar&) const = default;

private:
    TimeZone timeZone_;
    int firstWeekday_;
};

} // namespace tolvane
