/*
 * Scores each observed source, keeps the ones worth showing, sorts them best first, and picks the
 * first entry allowed to record without asking. Applications score by whether they are a known DJ
 * app and whether they are playing. Devices score by channel count, transport and measured peak,
 * with microphones and steady-tone inputs held low. Any source that equals the remembered one
 * gains 100 more. automaticPick() walks rank()'s order, so it returns the highest-scoring
 * qualifying entry, which may sit below non-qualifying ones.
 */
#include "sources/SourceRanker.h"

#include "support/CanonicalOrder.h"
#include "support/NumberFormat.h"

#include <algorithm>

namespace tolvane::SourceRanker {
namespace {

// A peak of exactly -24 dB already counts as line level; a peak from -40 up to just below -24
// counts only as heard.
constexpr float lineLevelDB = -24.0f;
constexpr float heardDB = -40.0f;
constexpr std::int64_t rememberedBonus = 100;

bool isLineLevel(const std::optional<float>& peak) {
    return peak && *peak >= lineLevelDB;
}

bool isHeard(const std::optional<float>& peak) {
    return peak && *peak >= heardDB;
}

RankedSource scoreApp(const SourceObservation& o) {
    if (o.isKnownDJApp)
        return o.isPlaying ? RankedSource{o, 65, {"playing on this computer"}}
                           : RankedSource{o, 30, {"open, not playing"}};
    return {o, o.isPlaying ? 3 : 0, {}};
}

// For example, a stereo USB input peaking at -12 dB scores 50 + 40 = 90, and a mono virtual device
// peaking at -30 dB scores 5 + 10 = 15.
RankedSource scoreDevice(const SourceObservation& o) {
    if (o.steadyTone)
        return {o, 1, {"steady tone, looks like DVS timecode"}};
    if (o.isMicrophone())
        return {o, isHeard(o.peakDB) ? 15 : 5, {"microphone"}};

    // Only the remaining rows earn the level bonus: a heard microphone or timecode is still not the mix.
    const bool stereo = o.channels >= 2;
    RankedSource ranked{o, 0, {}};
    if (o.transport == "virtual")
        ranked.score = stereo ? 15 : 5;
    else
        ranked.score = stereo ? 50 : 40;
    if (stereo)
        ranked.reasons.push_back("stereo");

    if (isLineLevel(o.peakDB)) {
        ranked.score += 40;
        ranked.reasons.push_back("line-level signal, peak " + NumberFormat::fixed(*o.peakDB, 0) + " dB");
    } else if (isHeard(o.peakDB)) {
        ranked.score += 10;
        ranked.reasons.push_back("weak signal, peak " + NumberFormat::fixed(*o.peakDB, 0) + " dB");
    }
    return ranked;
}

// No unremembered entry exceeds 90 (stereo line-level device) and apps reach at most 65, so the
// 100 bonus always puts the remembered source first.
RankedSource score(const SourceObservation& o, const std::optional<SourceRef>& remembered) {
    RankedSource ranked = o.ref.kind == SourceRef::Kind::app ? scoreApp(o) : scoreDevice(o);
    if (remembered && *remembered == o.ref) {
        ranked.score += rememberedBonus;
        ranked.reasons.push_back("your choice for this hardware");
    }
    return ranked;
}

// Steady tone is tested before the virtual rule, so a heard virtual timecode input is still
// refused.
bool qualifies(const RankedSource& entry) {
    const SourceObservation& o = entry.observation;
    if (o.ref.kind == SourceRef::Kind::app)
        return o.isKnownDJApp;
    if (o.steadyTone)
        return false;
    if (o.transport == "virtual")
        return isHeard(o.peakDB);
    return !o.isMicrophone();
}

} // namespace

std::vector<RankedSource> rank(const std::vector<SourceObservation>& observations,
                               const std::optional<SourceRef>& remembered) {
    struct Entry {
        RankedSource ranked;
        std::string sortName;
    };
    std::vector<Entry> entries;
    for (const auto& observation : observations) {
        auto ranked = score(observation, remembered);
        const bool isRemembered = remembered && *remembered == observation.ref;
        // Only an unknown application that is not playing scores 0; such entries are dropped.
        if (ranked.score >= 1 || isRemembered)
            entries.push_back({std::move(ranked), CanonicalOrder::normalized(observation.name)});
    }
    // Name ties compare the NFC forms bytewise; the stable sort keeps input order when both score
    // and normalized name are equal.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.ranked.score != b.ranked.score)
            return a.ranked.score > b.ranked.score;
        return a.sortName < b.sortName;
    });

    std::vector<RankedSource> result;
    result.reserve(entries.size());
    for (auto& entry : entries)
        result.push_back(std::move(entry.ranked));
    return result;
}

std::optional<RankedSource> automaticPick(const std::vector<RankedSource>& ranked) {
    const auto found = std::find_if(ranked.begin(), ranked.end(), qualifies);
    if (found == ranked.end())
        return std::nullopt;
    return *found;
}

} // namespace tolvane::SourceRanker
