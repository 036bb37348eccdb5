#pragma once

#include "model/MeterLevels.h"
#include "ui/paint/DrawList.h"

#include <QString>

namespace tolvane {

/** The level meter's fixed geometry, in pixels, full or compact. */
struct MeterLayout {
    double height; ///< the view's; its width follows the container
    double inset;  ///< left column of the row labels
    double rowHeight;
    double firstRowTop;
    double rowPitch;     ///< from the top of the left row to the top of the right one
    double gap;          ///< after each segment
    double cornerRadius; ///< of each segment
    bool decorated;      ///< row labels, target zone, tick labels and readout

    double rowTop(int row) const { return firstRowTop + rowPitch * row; }

    static const MeterLayout& of(bool compact);
};

/**
    What MeterView draws, as a draw list: for the left and then the right channel a row of
    `segments` rounded segments, coloured by the level at their middle and lit up to the level and
    at the held peak; on the full meter also the row labels, the bracket over the target zone of
    -10 to -6 dB with its caption, the tick labels and the readout of the held peak or the clip
    lamp. Pure functions of their arguments; `width` is the view's.
*/
namespace MeterDrawing {

DrawList draw(const MeterLevels& levels, bool compact, int segments, double width);

/** "Clipped", "No signal" or the louder held peak, "Peak  -12.0 dB". */
QString readout(const MeterLevels& levels);
/** The accessibility value: the two levels in whole decibels. */
QString accessibilityValue(const MeterLevels& levels);

} // namespace MeterDrawing
} // namespace tolvane
