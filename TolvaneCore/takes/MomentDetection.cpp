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

/** A reported drop or rise whose level has not settled back yet. */
struct Excursion {
    Direction direction;
    double levelBefore;       ///< power
    std::int64_t settledFrom; ///< first block whose reference window lies wholly after its start
};

/** What one look at a block found: a moment to report, if any, and where that search goes on. */
struct Look {
    std::optional<Moment> moment;
    std::int64_t next;
};

struct LevelChanges {
    std::vector<Moment> drops;
    std::vector<Moment> rises;
};

/**
    The drop and rise searches. A candidate holds its search only until its level has come back or
    has settled, whichever comes first: once the reference window lies wholly inside the candidate,
    the reference is the new level, and later changes are measured against it instead of being
    swallowed by a span that waits for a return that will not come. A candidate that only brings the
    level back to where it was before a reported drop or rise ends that change and is no moment of
    its own; so drops depend on the rises before them and rises on the drops, and both searches walk
    the take side by side.
*/
class LevelChangeSearch {
public:
    LevelChangeSearch(const BlockLevels& levels, const Options& options, const std::vector<Run>& silences)
        : levels_(levels), options_(options), silences_(silences), limits_(levels, options),
          referenceSteps_(std::min(levels.referenceSteps(options.context),
                                   static_cast<std::int64_t>(levels.steps().size()) + 1)) {}

    LevelChanges dropsAndRises() { return walk(nullptr); }

    /** The rise search alone, after drops found elsewhere. */
    std::vector<Moment> risesAfter(const std::vector<Moment>& drops) { return walk(&drops).rises; }

private:
    /** Both searches side by side; with `givenDrops`, those stand in for the drop search. */
    LevelChanges walk(const std::vector<Moment>* givenDrops) {
        LevelChanges found;
        auto blockers = silences_;
        // Over-long drops do not keep a rise from being reported.
        const auto addBlocker = [&](const Moment& drop) {
            if (drop.kind == Kind::drop)
                blockers.push_back({drop.start, drop.duration});
        };
        std::vector<const Moment*> given;
        if (givenDrops) {
            for (const auto& drop : *givenDrops) {
                addBlocker(drop);
                given.push_back(&drop);
            }
            std::stable_sort(given.begin(), given.end(),
                             [](const Moment* x, const Moment* y) { return x->start < y->start; });
        }
        auto nextGiven = given.begin();
        const auto n = levels_.blockCount();
        std::int64_t nextDrop = givenDrops ? n : 0, nextRise = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            for (; nextGiven != given.end() && levels_.blockIndex((*nextGiven)->start) <= i; ++nextGiven)
                open(**nextGiven, Direction::down);
            closeSettled(i);
            if (i >= nextDrop) {
                auto look = dropAt(i);
                nextDrop = look.next;
                if (look.moment) {
                    open(*look.moment, Direction::down);
                    addBlocker(*look.moment);
                    found.drops.push_back(std::move(*look.moment));
                }
            }
            if (i >= nextRise) {
                auto look = riseAt(i, blockers);
                nextRise = look.next;
                if (look.moment) {
                    open(*look.moment, Direction::up);
                    found.rises.push_back(std::move(*look.moment));
                }
            }
        }
        return found;
    }

    Look dropAt(std::int64_t i) {
        const auto& smooth = levels_.smooth();
        const auto n = levels_.blockCount();
        const auto ref = limits_.usableReference(i);
        if (!ref || smooth[i] >= *ref * limits_.dropRatio)
            return {std::nullopt, i + 1};
        const double floor = *ref * limits_.dropRatio;
        const auto cameBackFrom = [&](std::int64_t k, std::int64_t to) {
            while (k < to && !(smooth[k] >= floor))
                ++k;
            return k;
        };
        // Far enough for the level during it and for where the search goes on; the rest only when
        // it may be reported.
        const auto settled = settledAfter(i);
        auto e = cameBackFrom(i, std::min(n, std::max(settled, i + limits_.longestSpan)));
        const Look none{std::nullopt, std::max(std::min(e, settled), i + 1)};
        const double during = levels_.spanLevel(i, std::min(i + limits_.longestSpan, e)).value_or(0);
        if (endsExcursion(Direction::down, during))
            return none;
        // A drop found inside another that has not come back lies clearly below it, so only a few
        // of these longer scans ever pass over the same block.
        e = cameBackFrom(e, n);

        const bool cameBack = e < n;
        const double T = levels_.totalSeconds();
        const double mid = (*ref + during) * 0.5;
        const double start = crossing(levels_, i, mid, Direction::down).value_or(blockTime(levels_, i));
        const double end =
            cameBack ? crossing(levels_, e, mid, Direction::up).value_or(blockTime(levels_, e)) : T;
        const double dur = end - start;
        if (!(cameBack || start < T - options_.outro) || dur <= options_.minDrop ||
            overlapsAny(silences_, start, end))
            return none;
        const auto kind = dur <= options_.maxDrop ? Kind::drop : Kind::jump;
        return {makeMoment(levels_, kind, start, std::min(dur, options_.maxDrop), options_.context),
                none.next};
    }

    Look riseAt(std::int64_t i, const std::vector<Run>& blockers) {
        const auto& smooth = levels_.smooth();
        const auto ref = limits_.usableReference(i);
        if (!ref || smooth[i] <= *ref * limits_.riseRatio)
            return {std::nullopt, i + 1};
        const double ceiling = *ref * limits_.riseRatio;
        // Past `maxDrop` and the reach of the start's refinement, where a rise ends no longer matters.
        const auto settled = settledAfter(i);
        const auto horizon = std::min(levels_.blockCount(),
                                      std::max(settled, i + limits_.longestSpan + 2 * crossingReach + 2));
        auto e = i;
        while (e < horizon && !(smooth[e] <= ceiling))
            ++e;
        const Look none{std::nullopt, std::max(std::min(e, settled), i + 1)};
        const double during = levels_.spanLevel(i, std::min(i + limits_.longestSpan, e)).value_or(*ref);
        if (endsExcursion(Direction::up, during))
            return none;

        const double mid = (*ref + during) * 0.5;
        const double start = crossing(levels_, i, mid, Direction::up).value_or(blockTime(levels_, i));
        const double d = std::min(blockTime(levels_, e) - start, options_.maxDrop);
        const bool blocked = std::any_of(blockers.begin(), blockers.end(), [&](const Run& b) {
            return b.start < start && start - options_.context < b.end();
        });
        if (d <= options_.minDrop || blocked)
            return none;
        return {makeMoment(levels_, Kind::jump, start, d, options_.context), none.next};
    }

    /** The first block whose reference window lies wholly at or after `block`. */
    std::int64_t settledAfter(std::int64_t block) const {
        return blocksPerStep * ((block + blocksPerStep - 1) / blocksPerStep + referenceSteps_);
    }

    void open(const Moment& moment, Direction direction) {
        if (moment.levelBeforeDB)
            open_.push_back({direction, std::pow(10.0, *moment.levelBeforeDB / 10.0),
                             settledAfter(levels_.blockIndex(moment.start))});
    }

    /** A change is over once the reference, wholly after its start, is no longer beyond its band. */
    void closeSettled(std::int64_t block) {
        if (open_.empty())
            return;
        const auto& ref = limits_.reference[static_cast<std::size_t>(block / blocksPerStep)];
        if (!ref)
            return;
        std::erase_if(open_, [&](const Excursion& x) {
            return block >= x.settledFrom &&
                   (x.direction == Direction::down ? !(*ref < x.levelBefore * limits_.dropRatio)
                                                   : !(*ref > x.levelBefore * limits_.riseRatio));
        });
    }

    /** Whether `level` brings the level back to where it was before an open change the other way. */
    bool endsExcursion(Direction direction, double level) const {
        return std::any_of(open_.begin(), open_.end(), [&](const Excursion& x) {
            return x.direction != direction && level >= x.levelBefore * limits_.dropRatio &&
                   level <= x.levelBefore * limits_.riseRatio;
        });
    }

    const BlockLevels& levels_;
    const Options& options_;
    const std::vector<Run>& silences_;
    Thresholds limits_;
    std::int64_t referenceSteps_;
    std::vector<Excursion> open_;
};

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
    return LevelChangeSearch(levels, options, silences).dropsAndRises().drops;
}

std::vector<Moment> findRises(const BlockLevels& levels, const Options& options,
                              const std::vector<Run>& silences, const std::vector<Moment>& drops) {
    return LevelChangeSearch(levels, options, silences).risesAfter(drops);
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

    const auto changes = LevelChangeSearch(levels, options, result.silences).dropsAndRises();
    moments.insert(moments.end(), changes.drops.begin(), changes.drops.end());
    moments.insert(moments.end(), changes.rises.begin(), changes.rises.end());
    result.moments = sortMomentsByStart(std::move(moments));
    return result;
}

} // namespace tolvane::MomentDetection
