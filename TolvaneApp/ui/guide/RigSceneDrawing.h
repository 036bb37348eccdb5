#pragma once

#include "setup/Rig.h"
#include "ui/paint/DrawList.h"

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolvane {

/** What the rig scene shows: the guide's state of one rig's cables and the signal coming in. */
struct RigScene {
    Rig rig;
    /** The path index of the stop whose cable is being plugged; none when none is. */
    std::optional<std::int64_t> current;
    /** Cables leaving stops below this index count as connected. */
    std::int64_t done = 0;
    /** 0 to 1; 0 when no signal comes in. */
    double signal = 0;
    /** When set, the scene is drawn at this scene time and does not move. */
    std::optional<double> frozenAt;
    /** The monotonic seconds the scene time counts from (the guide's stage entry). */
    double start = 0;

    /** The scene moves by itself: neither frozen nor under reduced motion. */
    bool moves(bool reduceMotion) const { return !frozenAt && !reduceMotion; }
    /** The scene time at monotonic `now`. */
    double timeAt(bool reduceMotion, double now) const;
    /** The stops' names in path order, joined with ", then ". */
    QString accessibilityLabel() const;
};

/**
    What the rig scene draws at scene time `time` in a canvas of `size`: the pictures of the path's
    stops with their names above them, lit for the two ends of the cable being plugged (all of them
    when none is); then each cable hanging between two stops: connected ones solid lime, brighter
    with the signal and with pulses of light travelling along while it comes in; the current one
    dotted with a lime plug pushing itself in every 2.6 seconds; waiting ones dotted grey; each
    with its two socket names. A scene too small for a picture draws nothing.
*/
namespace RigSceneDrawing {

DrawList draw(const RigScene& scene, double time, QSizeF size);

} // namespace RigSceneDrawing
} // namespace tolvane
