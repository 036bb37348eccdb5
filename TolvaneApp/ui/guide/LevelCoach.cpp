/*
 * Judges the louder held peak against fixed dB bands and runs the timed lock on it. advice fixes
 * the order of the cases. tick reads the clock and moves the zone start, the hold progress and the
 * lock. content combines the current advice with the lock state to build the panel's words.
 */
#include "ui/guide/LevelCoach.h"

#include <algorithm>

namespace tolvane {

float LevelCoach::peak(const MeterLevels& levels) {
    return std::max(levels.holdLeft, levels.holdRight);
}

LevelAdvice LevelCoach::advice(bool selected, const MeterLevels& levels) const {
    const float p = peak(levels);
    // The lock is checked first and is never cleared here, so once it is set the advice stays
    // locked whatever the levels do.
    if (locked_)
        return LevelAdvice::locked;
    if (!selected)
        return LevelAdvice::noSource;
    if (levels.clipped)
        return LevelAdvice::clipping;
    // Written so that a peak that is not a number counts as silence.
    if (!(p >= silentBelow))
        return LevelAdvice::silent;
    if (p < zoneLow)
        return LevelAdvice::quiet;
    if (p <= zoneHigh)
        return LevelAdvice::good;
    return LevelAdvice::hot;
}

bool LevelCoach::tick(bool selected, const MeterLevels& levels) {
    if (locked_)
        return false;
    const double now = clock_->monotonicSeconds();
    switch (advice(selected, levels)) {
    case LevelAdvice::quiet:
        // Quiet leaves inZoneSince_ and held_ untouched, so the count keeps running from the first
        // entry.
        return false;
    case LevelAdvice::good: {
        // Only the first good reading sets the start. Good readings at 0, 1.5 and 3 s give held 0,
        // 0.5 and 1, and the third one locks.
        const double since = inZoneSince_.value_or(now);
        inZoneSince_ = since;
        held_ = std::clamp((now - since) / holdSeconds, 0.0, 1.0);
        locked_ = held_ >= 1;
        return locked_;
    }
    default:
        // Reached for no source, silence, clipping and hot; the locked case has already returned
        // above.
        inZoneSince_.reset();
        held_ = 0;
        return false;
    }
}

LevelCoach::Content LevelCoach::content(const Rig& rig, bool selected, const MeterLevels& levels) const {
    const LevelAdvice now = advice(selected, levels);
    const auto& look = LevelAdvices::look(now);
    return {now,
            std::string(look.headline),
            look.tone,
            rig.knob,
            locked_
                ? "One track sits in the lime zone, so a blend of two has room."
                : "Play the loudest part of a track. Turn this control until the needle holds in the lime "
                  "zone for three seconds.",
            rig.levelControl,
            locked_};
}

} // namespace tolvane
