/*
 * Keeps the practice log as a vector of entries sorted by recording date, reads and writes it as
 * JSON in the takes folder, and sums the entries that fall in a calendar week. Construction,
 * decoding and record re-sort with a stable sort; setStar and keep leave the order as it is. Takes
 * are matched by their CanonicalOrder::normalized names throughout, so two spellings that
 * normalize alike are one take. Loading turns every read or decode failure into an empty log, and
 * saving uses the same decode to decide whether the file on disk is moved aside first.
 */
#include "takes/PracticeLog.h"

#include "support/CanonicalOrder.h"
#include "support/FileIO.h"
#include "support/JsonEncoded.h"

#include <algorithm>
#include <limits>
#include <sys/stat.h>

namespace tolvane {
namespace {

// Seven days of 86,400 seconds: the fallback week when the calendar gives no interval or cannot
// step back a week.
constexpr auto weekLength = std::chrono::seconds(604800);
// Hundreds of thousands of entries; anything larger is no log of ours, and a cap keeps a special
// file from stalling the reader.
constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;

// Empty both when the file cannot be read within maxFileBytes and when its text is not a
// well-formed log, so load and save treat the two cases alike.
std::optional<PracticeLog> decode(const std::filesystem::path& file) {
    const auto text = FileIO::readSmallFile(file, maxFileBytes);
    if (!text)
        return std::nullopt;
    try {
        return Json::parse(*text).get<PracticeLog>();
    } catch (const JsonError&) {
        return std::nullopt;
    } catch (const JsonValue::exception&) {
        return std::nullopt;
    }
}

/** A log's counts may be anything up to the largest integer: a total stops there instead of wrapping. */
std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Overflow is only possible when both operands share a sign, so the sign of b tells which end
    // to stop at.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

bool entryExists(const std::filesystem::path& file) {
    struct stat info {};
    // lstat looks at a link itself, so a dangling symbolic link also counts as an existing entry.
    return ::lstat(file.c_str(), &info) == 0;
}

} // namespace

PracticeLog::PracticeLog(std::vector<PracticeEntry> entries) : entries_(std::move(entries)) {
    sortByDate();
}

void PracticeLog::sortByDate() {
    // Stable, so entries with equal dates keep their relative order; a take replaced by record
    // stays where the old one stood among entries recorded at the same moment.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const PracticeEntry& a, const PracticeEntry& b) { return a.recorded < b.recorded; });
}

std::filesystem::path PracticeLog::url(const std::filesystem::path& folder) {
    return folder / fileName;
}

PracticeLog PracticeLog::load(const std::filesystem::path& folder) {
    // Any failure gives the default, empty log.
    return decode(url(folder)).value_or(PracticeLog());
}

std::optional<std::filesystem::path> PracticeLog::save(const std::filesystem::path& folder) const {
    // Encoding comes first, so an encoding error throws before anything on disk is moved or
    // written.
    const std::string text = Json::pretty(Json::encoded(*this));
    const auto file = url(folder);
    std::optional<std::filesystem::path> aside;
    // A file that exists but does not decode is renamed before the write so its contents survive;
    // a missing file or a readable log is simply replaced.
    if (entryExists(file) && !decode(file))
        aside = FileIO::moveAside(file, asideSuffix);
    FileIO::writeAtomically(file, text);
    return aside;
}

void PracticeLog::record(PracticeEntry entry) {
    const auto name = CanonicalOrder::normalized(entry.take);
    const auto old = std::find_if(entries_.begin(), entries_.end(), [&](const PracticeEntry& e) {
        return CanonicalOrder::normalized(e.take) == name;
    });
    if (old == entries_.end()) {
        entries_.push_back(std::move(entry));
    } else {
        // Only an absent star is filled from the old entry; a new star overrides the old one.
        if (!entry.star)
            entry.star = old->star;
        *old = std::move(entry);
    }
    // The replacement may carry a different date, so the entries are sorted again.
    sortByDate();
}

void PracticeLog::setStar(std::optional<std::int64_t> star, std::string_view take) {
    const auto name = CanonicalOrder::normalized(take);
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const PracticeEntry& e) {
        return CanonicalOrder::normalized(e.take) == name;
    });
    if (entry == entries_.end())
        return;
    // For example 7 becomes 5, and 0 or −2 become 1. The date is untouched, so no re-sort is
    // needed.
    entry->star = star ? std::optional(std::clamp<std::int64_t>(*star, 1, 5)) : std::nullopt;
}

void PracticeLog::keep(const std::set<std::string>& takes) {
    // The wanted names are normalized the same way as the entries' takes, so a take listed with
    // differently typed accents still keeps its entry.
    std::set<std::string> names;
    for (const auto& take : takes)
        names.insert(CanonicalOrder::normalized(take));
    std::erase_if(entries_, [&](const PracticeEntry& e) {
        return !names.contains(CanonicalOrder::normalized(e.take));
    });
}

WeekSummary PracticeLog::week(SystemTime date, const Calendar& calendar) const {
    // Without a calendar week, the window starts at `date` itself rather than at the start of a
    // week.
    const auto interval = calendar.weekInterval(date).value_or(DateInterval{date, date + weekLength});
    WeekSummary summary;
    summary.start = interval.start;
    double loudnessSum = 0;
    int loudnessCount = 0;
    for (const auto& entry : entries_) {
        // The interval is half-open: an entry at exactly interval.end belongs to the next week.
        if (entry.recorded < interval.start || entry.recorded >= interval.end)
            continue;
        ++summary.takes;
        summary.seconds += entry.seconds;
        summary.clips = saturatingSum(summary.clips, entry.clips);
        summary.deadAirSeconds += entry.deadAirSeconds;
        // Averaged only over entries that have a loudness: −14 and −10 LUFS plus an entry without
        // one give −12. With none, the summary's loudness is not set here.
        if (entry.loudnessLUFS) {
            loudnessSum += *entry.loudnessLUFS;
            ++loudnessCount;
        }
    }
    if (loudnessCount > 0)
        summary.loudnessLUFS = loudnessSum / loudnessCount;
    return summary;
}

WeeklyComparison PracticeLog::weekly(SystemTime now, const Calendar& calendar) const {
    const auto thisWeek = week(now, calendar);
    // Steps a week back from this week's start; week() then takes the calendar week holding that
    // instant.
    const auto before = calendar.addingWeeks(-1, thisWeek.start).value_or(thisWeek.start - weekLength);
    return WeeklyComparison{thisWeek, week(before, calendar)};
}

void to_json(JsonValue& json, const PracticeLog& log) {
    json = JsonValue::object();
    json["entries"] = JsonValue::array();
    for (const auto& entry : log.entries())
        json["entries"].push_back(Json::encoded(entry));
}

void from_json(const JsonValue& json, PracticeLog& log) {
    std::vector<PracticeEntry> entries;
    for (const auto& item : Json::array(Json::member(json, "entries"), "entries"))
        entries.push_back(item.get<PracticeEntry>());
    // Goes through the constructor, so a file whose entries are out of date order loads sorted.
    log = PracticeLog(std::move(entries));
}

} // namespace tolvane
