/*
 * Builds the immutable level record of a take and answers queries on it. build replaces non-finite
 * powers with 0. It then derives, once, the prefix sums that every span mean reads, the smoothed
 * curve and the step means, and queries only read these. Typical levels come from upper medians of
 * step means.
 */
#include "takes/BlockLevels.h"

#include "support/Decibels.h"
#include "support/Rounding.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

constexpr std::int64_t smoothingReach = 20; // blocks on each side: 41 blocks, 410 ms
constexpr std::int64_t blocksPerStep = 10;

/** The value at position ⌊count / 2⌋ of the sorted values, using `scratch` for the copy. */
double upperMedian(const double* first, const double* last, std::vector<double>& scratch) {
    scratch.assign(first, last);
    const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(scratch.size() / 2);
    // nth_element places the middle value without a full sort; of 4 values it picks the third
    // smallest.
    std::nth_element(scratch.begin(), middle, scratch.end());
    return *middle;
}

} // namespace

BlockLevels BlockLevels::build(std::vector<double> power, std::vector<float> peak, double blockSeconds,
                               double totalSeconds) {
    BlockLevels levels;
    levels.power_ = std::move(power);
    levels.peak_ = std::move(peak);
    levels.blockSeconds_ = blockSeconds;
    levels.totalSeconds_ = totalSeconds;

    const auto n = levels.blockCount();
    auto& p = levels.power_;
    auto& sums = levels.sums_;
    // sums[k] is the total of blocks [0, k), so the mean of [a, b) takes one subtraction.
    sums.resize(static_cast<std::size_t>(n) + 1);
    sums[0] = 0;
    for (std::int64_t k = 0; k < n; ++k) {
        // A NaN or infinity in the prefix sums would spoil every span after it, not just its block.
        if (!std::isfinite(p[k]))
            p[k] = 0;
        sums[k + 1] = sums[k] + p[k];
    }

    levels.smooth_.resize(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        const auto lo = std::max<std::int64_t>(i - smoothingReach, 0);
        const auto hi = std::min<std::int64_t>(i + smoothingReach + 1, n);
        // At the edges the window is cut: in a 100-block take, block 0 averages blocks 0 to 20.
        levels.smooth_[i] = (sums[hi] - sums[lo]) / static_cast<double>(hi - lo);
    }

    levels.steps_.reserve(static_cast<std::size_t>((n + blocksPerStep - 1) / blocksPerStep));
    for (std::int64_t a = 0; a < n; a += blocksPerStep) {
        const auto b = std::min(a + blocksPerStep, n);
        // 25 blocks give steps over blocks 0–9, 10–19 and 20–24, the last divided by 5.
        levels.steps_.push_back((sums[b] - sums[a]) / static_cast<double>(b - a));
    }
    return levels;
}

std::int64_t BlockLevels::blockIndex(double seconds) const {
    // With 0.01 s blocks, 0.034 s gives 3.4 and boundary 3; times past either end clamp to 0 or
    // blockCount.
    return std::clamp<std::int64_t>(Rounding::toCount(seconds / blockSeconds_), 0, blockCount());
}

std::optional<double> BlockLevels::meanPower(std::int64_t i, std::int64_t j) const {
    const auto a = std::max<std::int64_t>(i, 0);
    const auto b = std::min(j, blockCount());
    if (b <= a)
        return std::nullopt;
    return (sums_[b] - sums_[a]) / static_cast<double>(b - a);
}

float BlockLevels::peakOfBlocks(std::int64_t i, std::int64_t j) const {
    float m = 0;
    for (auto k = i; k < j; ++k)
        m = std::max(m, peak_[k]);
    return m;
}

float BlockLevels::peakDB(double from, double to) const {
    const auto i = blockIndex(from);
    // A span whose end is at or before its start still reads one block, unless from lies at or
    // past the end of the take.
    const auto j = std::min(std::max(i + 1, blockIndex(to)), blockCount());
    if (i >= j)
        return -120;
    return peakDecibels(peakOfBlocks(i, j));
}

BlockLevels::SecondLevels BlockLevels::secondLevels() const {
    // 0.01 s blocks give 100 per second; the floor of 1 keeps the loop advancing.
    const auto perSecond = std::max<std::int64_t>(1, Rounding::toCount(1 / blockSeconds_));
    const auto n = blockCount();
    SecondLevels levels;
    const auto seconds = static_cast<std::size_t>(n / perSecond + (n % perSecond != 0));
    levels.rmsDB.reserve(seconds);
    levels.peakDB.reserve(seconds);
    for (std::int64_t i = 0, j = 0; i < n; i = j) {
        j = i + std::min(perSecond, n - i);
        levels.rmsDB.push_back(powerDecibels(*meanPower(i, j)));
        levels.peakDB.push_back(peakDecibels(peakOfBlocks(i, j)));
    }
    return levels;
}

std::int64_t BlockLevels::referenceSteps(double window) const {
    return std::max<std::int64_t>(1, Rounding::toCount(window / (blockSeconds_ * blocksPerStep)));
}

std::vector<std::optional<double>> BlockLevels::referenceLevels(double window) const {
    const auto reach = referenceSteps(window);
    const auto m = static_cast<std::int64_t>(steps_.size());
    std::vector<std::optional<double>> levels(static_cast<std::size_t>(m));
    std::vector<double> scratch;
    for (std::int64_t k = 0; k < m; ++k) {
        const auto lo = std::max<std::int64_t>(k - reach, 0);
        const auto count = k - lo;
        // With a reach of 30, the first step that gets a level is step 10.
        if (count == 0 || count < reach / 3)
            continue;
        levels[k] = upperMedian(steps_.data() + lo, steps_.data() + k, scratch);
    }
    return levels;
}

std::optional<double> BlockLevels::spanLevel(std::int64_t i, std::int64_t j) const {
    const auto m = static_cast<std::int64_t>(steps_.size());
    // Blocks 25 to 47 map to steps 2 and 3, and b is at least a + 1.
    const std::int64_t a = i < 0 ? 0 : i / blocksPerStep;
    const auto b = std::min(std::max(j / blocksPerStep, a + 1), m);
    // When a is at or past the step count there is no step to use, so the blocks' mean power
    // answers instead.
    if (b <= a)
        return meanPower(i, j);
    std::vector<double> scratch;
    return upperMedian(steps_.data() + a, steps_.data() + b, scratch);
}

} // namespace tolvane
