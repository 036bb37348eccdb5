#pragma once

#include "takes/Take.h"
#include "ui/controls/LocalDates.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tolvane {

/**
    The texts the takes page and the takes list write about takes. Dates and times follow the
    user's locale (see LocalDates), so the cards, the list and the playback bar show one clock;
    counts, sizes and durations keep one English form whatever the process locale. A date the
    file system could not give (Take::distantPast) and a sample rate that is no number of hertz
    show as a dash. Pure.
*/
namespace TakeTexts {

/** What stands where a value is unknown. */
inline const QString dash = QStringLiteral("—");

/** The page's header: "3 TAKES, 1 HR, 5 MIN"; the count ungrouped, "TAKE" for exactly one. */
QString summary(const std::vector<Take>& takes);
/** Whole minutes to the nearest, in hours and minutes with zero parts left out: "1 hr, 5 min", "0 min". */
QString duration(double seconds);
/** The card's date: weekday, day and month, upper-cased, "SAT, SEP 19" in English (United States). */
QString cardDate(SystemTime created, const DateStyle& style);
/** The card's time of day in the locale's short form, "9:04 PM" or "21:04". */
QString cardTime(SystemTime created, const DateStyle& style);
/** The list's title line: day, month and time without year or seconds, "Sep 19, 9:04 PM". */
QString listTitle(SystemTime created, const DateStyle& style);
/**
    A file size in decimal units as file managers write it: "Zero KB", "1 byte", "512 bytes",
    "12 KB", "1.2 MB", "1.23 GB"; a negative size counts as zero.
*/
QString byteCount(std::int64_t bytes);
/** Hertz cut to a whole number, ungrouped: "48000"; a dash for NaN, infinities and rates past 64 bits. */
QString sampleRate(double hertz);
/** The list's second line: "562 MB, 48000 Hz", or "562 MB, —" without a rate. */
QString detailLine(const Take& take);

} // namespace TakeTexts
} // namespace tolvane
