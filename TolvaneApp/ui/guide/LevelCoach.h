#pragma once

#include "model/MeterLevels.h"
#include "ui/guide/LevelAdvice.h"

#include <optional>

namespace tolvane {

/**
    The level coach's judgement and its lock. The coach locks once the louder channel's held peak
    has been in the zone from -13 to -4.5 dB for three seconds, counted from its first entry; time
    in the quiet band below the zone neither resets nor pauses the count, while silence, a peak
    above the zone, the clip latch or no source resets it. Once locked it stays locked.

    tick() is fed every change of the levels after the stage came on screen, with the monotonic
    time, so a clock stepped back cannot stretch or shorten the hold. A fresh value per showing of
    the stage; plain, copyable.
*/
class LevelCoach {
public:
    static constexpr float zoneLow = -13;
    static constexpr float zoneHigh = -4.5f;
    static constexpr float silentBelow = -45;
    static constexpr double holdSeconds = 3;

    /** The louder held peak, which the coach judges. */
    static float peak(const MeterLevels& levels);
    /** The advice for these inputs: locked first, then no source, clipping, silent, quiet, good, hot. */
    LevelAdvice advice(bool selected, const MeterLevels& levels) const;

    /** Runs the lock rule; true when this reading locks the coach (animate the change). */
    bool tick(bool selected, const MeterLevels& levels, double now);

    /** Progress of the hold, 0 to 1. */
    double held() const { return held_; }
    bool locked() const { return locked_; }
    const std::optional<double>& inZoneSince() const { return inZoneSince_; }

private:
    std::optional<double> inZoneSince_;
    double held_ = 0;
    bool locked_ = false;
};

} // namespace tolvane
