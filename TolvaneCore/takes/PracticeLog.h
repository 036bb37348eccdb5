#pragma once

#include "support/Calendar.h"
#include "takes/PracticeEntry.h"
#include "takes/WeekSummary.h"
#include "takes/WeeklyComparison.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

/**
    The DJ's practice record: one entry per analysed take, kept in the takes folder as
    ".tolvane-practice.json", summed up per calendar week and compared with the week before.

    The entries stay in order of recording date (equal dates keep the order they came in). Take
    names are compared as text, however their accents were typed. A plain value: load, change and
    save it from one thread at a time; load and save block on the file system.

    A log file that exists but cannot be read or decoded loads as an empty log and is never
    overwritten: the next save first moves it aside, so whatever it held can still be recovered.
*/
class PracticeLog {
public:
    static constexpr std::string_view fileName = ".tolvane-practice.json";
    /** What an unreadable log file is renamed with when a save moves it aside. */
    static constexpr std::string_view asideSuffix = ".unreadable";

    PracticeLog() = default;
    /** Sorts `entries` by recording date. */
    explicit PracticeLog(std::vector<PracticeEntry> entries);

    const std::vector<PracticeEntry>& entries() const { return entries_; }

    /** The log file in `folder`, the takes folder. */
    static std::filesystem::path url(const std::filesystem::path& folder);
    /** The log of `folder`; empty when the file is missing, unreadable or malformed. Never throws. */
    static PracticeLog load(const std::filesystem::path& folder);
    /**
        Writes the log into `folder` atomically, pretty-printed with sorted keys. When the file there
        cannot be read or decoded, it is first renamed with `asideSuffix` (and "-2", "-3", … when
        that name is taken) and its new location is returned. Throws JsonError for a number that is
        not finite and std::system_error for the file system (a missing folder is not created); the
        file there is then left as it was.
    */
    std::optional<std::filesystem::path> save(const std::filesystem::path& folder) const;

    /** Adds the entry, or replaces the one of the same take in place, keeping its star when the new has none.
     */
    void record(PracticeEntry entry);
    /** Rates the take, the star held within 1 to 5; absent clears it. An unknown take changes nothing. */
    void setStar(std::optional<std::int64_t> star, std::string_view take);
    /** Drops every entry whose take is not in `takes`. */
    void keep(const std::set<std::string>& takes);

    /** The week of `calendar` that holds `date`; 7 days from `date` when the calendar has none. */
    WeekSummary week(SystemTime date, const Calendar& calendar) const;
    /** The week holding `now` against the week before it. */
    WeeklyComparison weekly(SystemTime now, const Calendar& calendar) const;

    bool operator==(const PracticeLog&) const = default;

private:
    void sortByDate();

    std::vector<PracticeEntry> entries_;
};

void to_json(JsonValue& json, const PracticeLog& log);
/** Needs "entries"; throws JsonError. */
void from_json(const JsonValue& json, PracticeLog& log);

} // namespace tolvane
