#pragma once

class QWidget;

namespace tolvane {

/**
    The guide's stage change: the new stage comes in on a spring of response 0.5 s and damping
    0.85 (GuideFlow's stage spring), as a fade from nothing to full. GUI thread only.
*/
namespace StageSpring {

/** How long the fade runs: by then the spring is within half a percent of its rest. */
constexpr double seconds = 0.6;

/** The spring's position, 0 at the start and 1 at rest, `time` seconds in. */
double position(double time);

/** Fades `widget` in along the spring; the effect goes once it has come to rest. */
void fadeIn(QWidget* widget);

} // namespace StageSpring
} // namespace tolvane
