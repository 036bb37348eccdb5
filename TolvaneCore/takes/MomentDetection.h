#pragma once

#include "takes/BlockLevels.h"
#include "takes/TakeAnalysis.h"

#include <vector>

namespace tolvane {

/**
    Finds the notable places of a take from its block levels and clip runs: where it clipped, fell
    silent, dropped clearly below the level before and stayed down, or jumped clearly above it. Each
    moment carries the levels before, during and after it.

    Pure and deterministic: the same levels, runs and options give the same moments in the same
    order. Any thread may call it.
*/
namespace MomentDetection {

using Run = TakeAnalysis::Run;
using Moment = TakeAnalysis::Moment;
using Options = TakeAnalysis::Options;

/** The silences and the moments of one take, in the order an analysis stores them. */
struct Result {
    std::vector<Run> silences;
    std::vector<Moment> moments;
};

/** Silences, clip moments, silence moments, drops and rises, sorted by start. */
Result detect(const BlockLevels& levels, const std::vector<Run>& clips, const Options& options);

/** Runs of blocks whose peak is below `silenceDB`, kept when at least `minSilence` long; ascending. */
std::vector<Run> findSilences(const BlockLevels& levels, float silenceDB, double minSilence);
/** One moment per group of clip runs less than `clipGroup` apart; ascending. */
std::vector<Moment> groupClipMoments(const BlockLevels& levels, const std::vector<Run>& clips,
                                     const Options& options);
/**
    Drops below the reference level that overlap no silence; over-long ones come as jumps. A fall
    back to the level before a reported rise ends that rise and is no drop, so the rises are looked
    for alongside.
*/
std::vector<Moment> findDrops(const BlockLevels& levels, const Options& options,
                              const std::vector<Run>& silences);
/**
    Rises above the reference level, as jumps, after the moments of the drop search: none within
    `context` after a silence or a moment of kind drop, and none that only brings the level back to
    where it was before one of `drops`.
*/
std::vector<Moment> findRises(const BlockLevels& levels, const Options& options,
                              const std::vector<Run>& silences, const std::vector<Moment>& drops);
/** Ascending by start; equal starts keep their order. */
std::vector<Moment> sortMomentsByStart(std::vector<Moment> moments);

} // namespace MomentDetection
} // namespace tolvane
