#pragma once

#include "support/Iso8601.h"
#include "support/TimeZone.h"

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/**
    The words a finished take carries: the title, artist and release date written into its copies'
    tags and shown while it plays, and the day title proposed as a post's name. Made from the take's
    recording date, the DJ name from Settings and the connected Mixcloud user name.

    Dates are written in the "en_US_POSIX" locale and the Gregorian calendar, in the zone the
    caller passes (the system's current one for the user's own takes); the user's locale never
    applies. Names are trimmed of white space at both ends; one with nothing else is no name.
    Pure; any thread may call it.
*/
struct TakeTagging {
    /** The preference key of the DJ name (a text). */
    static constexpr std::string_view djNameKey = "djName";
    /** The artist shown while a take plays when no DJ name is set. */
    static constexpr std::string_view fallbackArtist = "Tolvane";

    /** The Mixcloud user name when given and not blank, else the DJ name, else nothing. */
    static std::optional<std::string> artist(const std::optional<std::string>& djName,
                                             const std::optional<std::string>& mixcloudUsername);
    /** The DJ name, or "Tolvane" when none is set. */
    static std::string nowPlayingArtist(const std::optional<std::string>& djName);
    /** "Mix, 4 Mar 2026, 09:05": the minute the take began, seconds cut. */
    static std::string title(SystemTime recorded, const TimeZone& timeZone);
    /** "Mix, 4 Mar 2026". */
    static std::string dayTitle(SystemTime recorded, const TimeZone& timeZone);
    /** "2026-03-04". */
    static std::string releaseDate(SystemTime recorded, const TimeZone& timeZone);
};

} // namespace tolvane
