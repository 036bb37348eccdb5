#pragma once

// For the .cpp files of support/ that work out dates with ICU; not part of any interface.

#include "support/Iso8601.h"
#include "support/TimeZone.h"

#include <unicode/timezone.h>
#include <unicode/utypes.h>

#include <memory>
#include <optional>

namespace tolvane::IcuTime {

/** The ICU zone of a TimeZone; an identifier ICU no longer knows counts as UTC. */
std::unique_ptr<icu::TimeZone> zone(const TimeZone& timeZone);

/**
    `time` in ICU's milliseconds, floored to a whole millisecond: a date field never moves to the
    next second, minute or day by rounding.
*/
UDate toUDate(SystemTime time);
/** Nothing when the instant lies beyond what SystemTime can hold. */
std::optional<SystemTime> fromUDate(UDate date);

} // namespace tolvane::IcuTime
