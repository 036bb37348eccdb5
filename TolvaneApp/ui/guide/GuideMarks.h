#pragma once

#include "ui/guide/GuideFlow.h"
#include "ui/paint/DrawList.h"

#include <QSizeF>

namespace tolvane {

/**
    The guide's small marks, as draw lists in their canvas's own size: the header's stage marks
    (a deck, a connector, a play triangle, a gauge; lime once reached, else grey) and the listen
    stage's play mark, a lime triangle that swells twice a second while it is active. Pure
    functions of their arguments; an empty size draws nothing.
*/
namespace GuideMarks {

/** The canvas side of a stage mark: 30 for the current stage, 22 for the others. */
double stageMarkSide(bool current);
DrawList stageMark(GuideStage kind, bool reached, QSizeF size);

/** The play mark's swell at `time` seconds, 0 to 1; 0 unless it moves. */
double playPulse(bool active, bool reduceMotion, double time);
DrawList playMark(double pulse, QSizeF size);

} // namespace GuideMarks
} // namespace tolvane
