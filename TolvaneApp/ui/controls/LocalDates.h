#pragma once

#include "support/Iso8601.h"
#include "support/TimeZone.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>

namespace tolvane {

/**
    The locale the user reads dates and times in, taken from the environment as the C library
    takes it for times: LC_ALL, else LC_TIME, else LANG, the first one set and not empty, with its
    codeset and modifier left out ("de_DE.UTF-8" is German as written in Germany). "C", "POSIX"
    and no setting at all read as ICU's "en_US_POSIX": English with the 12-hour clock. Never the
    process locale, which Qt sets at start. A plain value.
*/
class DateLocale {
public:
    /** Reads a variable of the environment; nothing when it is not set. */
    using Lookup = std::function<const char*(const char*)>;

    static DateLocale fromEnvironment();
    static DateLocale fromEnvironment(const Lookup& lookup);
    /** An ICU locale name ("en_US", "de_DE") or a POSIX one ("fr_FR.UTF-8"). */
    static DateLocale named(std::string_view name);

    /** The ICU name: "de_DE", "en_US_POSIX". */
    const std::string& name() const { return name_; }
    bool operator==(const DateLocale&) const = default;

private:
    explicit DateLocale(std::string name) : name_(std::move(name)) {}

    std::string name_;
};

/**
    How a view writes dates: in which time zone and in whose locale. A zone alone stands for itself
    with the user's own locale, so a view that is handed only a zone still writes for its user.
*/
struct DateStyle {
    TimeZone zone;
    DateLocale locale;

    DateStyle(TimeZone zone, DateLocale locale = DateLocale::fromEnvironment())
        : zone(std::move(zone)), locale(std::move(locale)) {}
};

/**
    Dates and times as the user's locale writes them, through ICU's formats for it, so every view
    shows one clock: the take card's time, the takes list and the playback bar's date all read
    "9:41 PM" in English (United States) and "21:41" in German. Fields are cut, never rounded.
    Any thread; each keeps its own formatters.
*/
namespace LocalDates {

/** The time of day in the locale's short form: "9:41 PM", "21:41". */
QString timeOfDay(SystemTime time, const DateStyle& style);
/** The locale's abbreviated date with its short time of day: "Mar 5, 2026, 9:41 PM". */
QString dateAndTime(SystemTime time, const DateStyle& style);
/**
    The fields an ICU skeleton names, in the locale's own order, form and punctuation: "EEEdMMM"
    gives "Thu, Mar 5" in English (United States) and "Do., 5. März" in German; "j" is the
    locale's hour with its AM/PM marker where it uses one.
*/
QString withFields(SystemTime time, std::string_view skeleton, const DateStyle& style);

} // namespace LocalDates
} // namespace tolvane
