#pragma once

#include "ui/guide/LevelAdvice.h"
#include "ui/paint/DrawList.h"

#include <QSizeF>

namespace tolvane {

/**
    The level coach's gauge as a draw list, in a canvas of `size` (square in the panel): a ring of
    44 level segments lit up to `level` around a knob whose pointer shows it; outside the ring the
    lock zone's arc, filling from its -13 dB end as the hold progresses (`held`, 0 to 1; full once
    locked); and, for the advice that asks to turn the knob, three chevrons sweeping over the top
    in the direction to turn, drawn at `time` seconds (see KnobGauge::chevronTime). An empty size
    draws nothing. A pure function of its arguments.
*/
namespace KnobCoachDrawing {

DrawList draw(double level, LevelAdvice advice, double held, double time, QSizeF size);

} // namespace KnobCoachDrawing
} // namespace tolvane
