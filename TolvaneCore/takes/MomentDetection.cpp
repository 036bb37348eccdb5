#include "takes/MomentDetection.h"

#include "support/Decibels.h"
#include "support/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tolvane::MomentDetection {
namespace {

using Kind = Moment::Kind;

// A moment's edge is looked for this many blocks either side of where it was noticed.
constexpr std::int64_t crossingReach = 80;
constexpr std::int64_t blocksPerStep = 10;

/** The levels a drop or rise is measured against; the powers of ten are taken in 32-bit floats. */
struct Thresholds {
    double silencePower;
    double dropRatio;
    double riseRatio;
    std::int64_t longestSpan; ///< `maxDrop` in blocks
    std::vector<std::optional<double>> reference;

    Thresholds(const BlockLevels& levels, const Options& options)
        : silencePower(std::pow(10.0f, options.silenceDB / 10.0f)),
          dropRatio(std::pow(10.0f, -options.dropDB / 10.0f)),
          riseRatio(std::pow(10.0f, options.dropDB / 10.0f)),
          longestSpan(std::clamp<std::int64_t>(Rounding::toCount(options.maxDrop / levels.blockSeconds()), 0,
                                               levels.blockCount())),
          reference(levels.referenceLevels(options.context)) {}

    /** The reference level at block i when a drop or rise may be looked for there. */
    std::optional<double> usableReference(std::int64_t i) const {
        const auto& ref = reference[static_cast<std::size_t>(i / blocksPerStep)];
        if (!ref || *ref <= silencePower)
            return std::nullopt;
        return ref;
    }
};

double blockTime(const BlockLevels& levels, std::int64_t block) {
    return std::min(levels.blockSeconds() * static_cast<double>(block), levels.totalSeconds());
}

enum class Direction { down, up };

/**
    Where the smoothed level crosses `mid` nearest to block `anchor` (the lower block on a tie),
    placed between the two block centres by linear interpolation; absent when it does not cross
    within reach.
*/
std::optional<double> crossing(const BlockLevels& levels, std::int64_t anchor, double mid,
                               Direction direction) {
    const auto& smooth = levels.smooth();
    const auto from = std::max<std::int64_t>(anchor - crossingReach, 0);
    const auto to = std::max<std::int64_t>(std::min(anchor + crossingReach, levels.blockCount() - 1), 0);
    std::optional<std::int64_t> best;
    for (auto k = from; k < to; ++k) {
        const double here = smooth[k], next = smooth[k + 1];
        const bool crosses =
            direction == Direction::down ? (here >= mid && mid > next) : (here < mid && mid <= next);
        if (crosses && (!best || std::llabs(k - anchor) < std::llabs(*best - anchor)))
            best = k;
    }
    if (!best)
        return std::nullopt;
    const double here = smooth[*best], next = smooth[*best + 1];
    const double t =
        levels.blockSeconds() * (static_cast<double>(*best) + 0.5 + (here - mid) / (here - next));
    return std::clamp(t, 0.0, levels.totalSeconds());
}

std::optional<float> levelOf(std::optional<double> power) {
    return power ? std::optional(powerDecibels(*power)) : std::nullopt;
}

/** A moment starting at t and lasting d, with the levels around it measured one way for every kind. */
Moment makeMoment(const BlockLevels& levels, Kind kind, double t, double d, double context,
                  double clippedSeconds = 0) {
    const auto idx = [&](double seconds) { return levels.blockIndex(seconds); };
    Moment moment;
    moment.kind = kind;
    moment.start = t;
    moment.duration = d;
    moment.levelBeforeDB = levelOf(levels.meanPower(idx(t - context), idx(t)));
    moment.levelDuringDB =
        levelOf(levels.meanPower(idx(t), idx(std::max(t + d, t + levels.blockSeconds())))).value_or(-120.0f);
    moment.levelAfterDB = levelOf(levels.meanPower(idx(t + d), idx(t + d + context)));
    moment.peakDB = levels.peakDB(t, t + d);
    moment.clippedSeconds = clippedSeconds;
    return moment;
}

bool overlapsAny(const std::vector<Run>& runs, double start, double end) {
    return std::any_of(runs.begin(), runs.end(),
                       [&](const Run& r) { return r.start < end && start < r.end(); });
}

} // namespace

std::vector<Run> findSilences(const BlockLevels& levels, float silenceDB, double minSilence) {
    const float amplitude = std::pow(10.0f, silenceDB / 20.0f);
    const auto& peak = levels.peak();
    const auto n = levels.blockCount();
    std::vector<Run> silences;
    for (std::int64_t i = 0; i < n;) {
        if (!(peak[i] < amplitude)) {
            ++i;
            continue;
        }
        auto k = i + 1;
        while (k < n && peak[k] < amplitude)
            ++k;
        const double start = blockTime(levels, i), end = blockTime(levels, k);
        if (end - start >= minSilence - 1e-9)
            silences.push_back({start, end - start});
        i = k;
    }
    return silences;
}

std::vector<Moment> groupClipMoments(const BlockLevels& levels, const std::vector<Run>& clips,
                                     const Options& options) {
    std::vector<Moment> moments;
    for (std::size_t first = 0; first < clips.size();) {
        double clipped = clips[first].duration;
        auto last = first;
        while (last + 1 < clips.size() && clips[last + 1].start - clips[last].end() < options.clipGroup)
            clipped += clips[++last].duration;
        const double t = clips[first].start;
        const double end = clips[last].start + clips[last].duration;
        moments.push_back(makeMoment(levels, Kind::clip, t, end - t, options.context, clipped));
        first = last + 1;
    }
    return moments;
}

std::vector<Moment> findDrops(const BlockLevels& levels, const Options& options,
                              const std::vector<Run>& silences) {
    const Thresholds limits(levels, options);
    const auto& smooth = levels.smooth();
    const auto n = levels.blockCount();
    const double T = levels.totalSeconds();
    std::vector<Moment> drops;
    for (std::int64_t i = 0; i < n;) {
        const auto ref = limits.usableReference(i);
        if (!ref || smooth[i] >= *ref * limits.dropRatio) {
            ++i;
            continue;
        }
        const double floor = *ref * limits.dropRatio;
        auto e = i;
        while (e < n && !(smooth[e] >= floor))
            ++e;
        const bool cameBack = e < n;
        const double during = levels.spanLevel(i, std::min(i + limits.longestSpan, e)).value_or(0);
        const double mid = (*ref + during) * 0.5;
        const double start = crossing(levels, i, mid, Direction::down).value_or(blockTime(levels, i));
        const double end =
            cameBack ? crossing(levels, e, mid, Direction::up).value_or(blockTime(levels, e)) : T;
        const double dur = end - start;
        if ((cameBack || start < T - options.outro) && dur > options.minDrop &&
            !overlapsAny(silences, start, end)) {
            const auto kind = dur <= options.maxDrop ? Kind::drop : Kind::jump;
            drops.push_back(makeMoment(levels, kind, start, std::min(dur, options.maxDrop), options.context));
        }
        i = std::max(e, i + 1);
    }
    return drops;
}

std::vector<Moment> findRises(const BlockLevels& levels, const Options& options,
                              const std::vector<Run>& silences, const std::vector<Moment>& drops) {
    const Thresholds limits(levels, options);
    auto blockers = silences;
    for (const auto& drop : drops)
        blockers.push_back({drop.start, drop.duration});

    const auto& smooth = levels.smooth();
    const auto n = levels.blockCount();
    std::vector<Moment> rises;
    for (std::int64_t i = 0; i < n;) {
        const auto ref = limits.usableReference(i);
        if (!ref || smooth[i] <= *ref * limits.riseRatio) {
            ++i;
            continue;
        }
        const double ceiling = *ref * limits.riseRatio;
        auto e = i;
        while (e < n && !(smooth[e] <= ceiling))
            ++e;
        const double during = levels.spanLevel(i, std::min(i + limits.longestSpan, e)).value_or(*ref);
        const double mid = (*ref + during) * 0.5;
        const double start = crossing(levels, i, mid, Direction::up).value_or(blockTime(levels, i));
        const double d = std::min(blockTime(levels, e) - start, options.maxDrop);
        const bool blocked = std::any_of(blockers.begin(), blockers.end(), [&](const Run& b) {
            return b.start < start && start - options.context < b.end();
        });
        if (d > options.minDrop && !blocked)
            rises.push_back(makeMoment(levels, Kind::jump, start, d, options.context));
        i = std::max(e, i + 1);
    }
    return rises;
}

std::vector<Moment> sortMomentsByStart(std::vector<Moment> moments) {
    std::stable_sort(moments.begin(), moments.end(),
                     [](const Moment& a, const Moment& b) { return a.start < b.start; });
    return moments;
}

Result detect(const BlockLevels& levels, const std::vector<Run>& clips, const Options& options) {
    Result result;
    result.silences = findSilences(levels, options.silenceDB, options.minSilence);

    auto moments = groupClipMoments(levels, clips, options);
    for (const auto& silence : result.silences)
        moments.push_back(
            makeMoment(levels, Kind::silence, silence.start, silence.duration, options.context));

    const auto drops = findDrops(levels, options, result.silences);
    std::vector<Moment> dropsOnly;
    std::copy_if(drops.begin(), drops.end(), std::back_inserter(dropsOnly),
                 [](const Moment& m) { return m.kind == Kind::drop; });
    const auto rises = findRises(levels, options, result.silences, dropsOnly);

    moments.insert(moments.end(), drops.begin(), drops.end());
    moments.insert(moments.end(), rises.begin(), rises.end());
    result.moments = sortMomentsByStart(std::move(moments));
    return result;
}

} // namespace tolvane::MomentDetection
