#pragma once

#include "model/MeterLevels.h"
#include "setup/Rig.h"
#include "support/Clock.h"
#include "ui/guide/LevelAdvice.h"

#include <optional>
#include <string>

namespace tolvane {

/**
    The level coach's judgement and its lock. The coach locks once the louder channel's held peak
    has been in the zone from -13 to -4.5 dB for three seconds, counted from its first entry; time
    in the quiet band below the zone neither resets nor pauses the count, while silence, a peak
    above the zone, the clip latch or no source resets it. Once locked it stays locked.

    tick() is fed every change of the levels after the stage came on screen; the hold is measured
    on the clock's monotonic time, so a wall clock stepped back cannot stretch or shorten it. A
    fresh value per showing of the stage; main thread only, copyable.
*/
class LevelCoach {
public:
    /** What the level panel shows besides the gauge. */
    struct Content {
        LevelAdvice advice;
        std::string headline;
        Tone headlineTone;
        /** The rig's one level control, under the headline. */
        std::string knob;
        std::string explanation;
        /** Where the rig sets its record level. */
        std::string levelControl;
        /** The FINISH key (lime lamp, Return presses it) shows once locked. */
        bool showsFinish;
    };

    static constexpr float zoneLow = -13;
    static constexpr float zoneHigh = -4.5f;
    static constexpr float silentBelow = -45;
    static constexpr double holdSeconds = 3;

    explicit LevelCoach(const Clock& clock) : clock_(&clock) {}

    /** The louder held peak, which the coach judges. */
    static float peak(const MeterLevels& levels);
    /** The advice for these inputs: locked first, then no source, clipping, silent, quiet, good, hot. */
    LevelAdvice advice(bool selected, const MeterLevels& levels) const;

    /** Runs the lock rule; true when this reading locks the coach (animate the change). */
    bool tick(bool selected, const MeterLevels& levels);
    Content content(const Rig& rig, bool selected, const MeterLevels& levels) const;

    /** Progress of the hold, 0 to 1. */
    double held() const { return held_; }
    bool locked() const { return locked_; }
    const std::optional<double>& inZoneSince() const { return inZoneSince_; }

private:
    const Clock* clock_;
    std::optional<double> inZoneSince_;
    double held_ = 0;
    bool locked_ = false;
};

} // namespace tolvane
