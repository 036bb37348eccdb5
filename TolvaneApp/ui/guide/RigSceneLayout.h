#pragma once

#include "setup/Rig.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane {

/** A cable of the scene: connected (solid), being plugged now, or still to come (dotted). */
enum class CableState { connected, current, waiting };

/** A cubic Bézier curve by its four points. */
struct Cubic {
    QPointF p0, c1, c2, p3;

    QPointF at(double t) const;
    /** The leading part of the curve that covers `fraction` of its length, as a curve of its own. */
    Cubic leading(double fraction) const;
};

/**
    Where the rig scene puts everything: the stops in a row on a baseline at 0.6 of the height,
    spread over the whole width at least 96 pixels apart (one stop centred), no gear of full
    height taller than 0.44 of the scene; the cables hanging between the stops' ports, each in its
    state, and the shift of their socket labels. A plain value made by of().

    A scene too small to hold a picture (a size of 0 by 0 among them) gets no stops and no cables,
    so it draws nothing.
*/
struct RigSceneLayout {
    struct Stop {
        QRectF rect;
        bool lit;
        /** Where its cables attach: under the middle of the picture. */
        QPointF port;
    };
    struct Cable {
        Cubic curve;
        CableState state;
        /** How far its socket labels sit inwards from its ends, besides a fixed 10 pixels. */
        double labelShift;
    };

    std::vector<Stop> stops;
    /** Cable i runs from stop i to stop i + 1. */
    std::vector<Cable> cables;

    /**
        `current` is the path index of the stop whose cable is being plugged (none for none); the
        cables leaving stops below `done`, or already in place, are connected.
    */
    static RigSceneLayout of(const Rig& rig, std::optional<std::int64_t> current, std::int64_t done,
                             QSizeF size);
};

/** The scene's time and the motions that follow it. Plain functions. */
namespace RigSceneMotion {

/** Reduced motion draws this moment. */
constexpr double stillTime = 0.6;
constexpr double plugCycle = 2.6;

/** `frozenAt` when given, else `stillTime` under reduced motion, else the seconds since `start`. */
double sceneTime(std::optional<double> frozenAt, bool reduceMotion, double start, double now);
/** How far along its cable the plug being pushed in is, 0 to 1: eased out, then resting. */
double plugProgress(double time);

/** One pulse of light on a connected cable: its curve parameter and radius. */
struct Pulse {
    double position;
    double radius;
};
/** Three pulses while a signal above 0.02 comes in; none otherwise. */
std::vector<Pulse> pulses(double time, double signal);

} // namespace RigSceneMotion
} // namespace tolvane
