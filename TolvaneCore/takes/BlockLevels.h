#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

/**
    The level history of a whole take at 10 ms resolution: one power (mean square over all channels)
    and one peak per block, with the prefix sums, the smoothed curve and the 100 ms step levels that
    the moment detection asks about. Levels are linear; only the operations that say so give dB.

    An immutable value made once by `build` at the end of a scan; every query is pure, so one value
    may be read from several threads. Block k covers [k · blockSeconds, (k + 1) · blockSeconds).
*/
class BlockLevels {
public:
    /**
        Both lists hold one entry per block (the last block may be shorter; its power is its own mean).
        A power that is not finite, from samples that were not finite numbers, counts as 0.
    */
    static BlockLevels build(std::vector<double> power, std::vector<float> peak, double blockSeconds,
                             double totalSeconds);

    /** The nearest block boundary to a time (halves away from zero), within [0, blockCount]. */
    std::int64_t blockIndex(double seconds) const;
    /** Mean power of blocks [i, j) clipped to the take; absent when that span is empty. */
    std::optional<double> meanPower(std::int64_t i, std::int64_t j) const;
    /** The largest peak between two times in dB, at least one block long; −120 when empty. */
    float peakDB(double from, double to) const;

    /** Per-second rms and peak levels in dB, the last second covering the remainder. */
    struct SecondLevels {
        std::vector<float> rmsDB;
        std::vector<float> peakDB;
    };
    SecondLevels secondLevels() const;

    /**
        For each step, the upper median of the steps in the `window` seconds before it; absent for
        the first step and while fewer than a third of the window precedes it.
    */
    std::vector<std::optional<double>> referenceLevels(double window) const;
    /** How many steps the reference window of `window` seconds holds. */
    std::int64_t referenceSteps(double window) const;
    /** The typical level of blocks [i, j): the upper median of their steps, or their mean power. */
    std::optional<double> spanLevel(std::int64_t i, std::int64_t j) const;

    std::int64_t blockCount() const { return static_cast<std::int64_t>(power_.size()); }
    double blockSeconds() const { return blockSeconds_; }
    double totalSeconds() const { return totalSeconds_; }
    const std::vector<double>& power() const { return power_; }
    const std::vector<float>& peak() const { return peak_; }
    /** n + 1 prefix sums of `power`, starting at 0. */
    const std::vector<double>& sums() const { return sums_; }
    /** Each block's power averaged over the 41 blocks centred on it, cut at the ends of the take. */
    const std::vector<double>& smooth() const { return smooth_; }
    /** Mean power of each run of 10 blocks (100 ms); the last may be shorter. */
    const std::vector<double>& steps() const { return steps_; }

private:
    float peakOfBlocks(std::int64_t i, std::int64_t j) const;

    std::vector<double> power_;
    std::vector<float> peak_;
    double blockSeconds_ = 0.01;
    double totalSeconds_ = 0;
    std::vector<double> sums_{0.0};
    std::vector<double> smooth_;
    std::vector<double> steps_;
};

} // namespace tolvane
