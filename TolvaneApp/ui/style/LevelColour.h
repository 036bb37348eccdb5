#pragma once

#include <QColor>

namespace tolvane {

/**
    The colour of a level in dB, the same in every view that shows levels: at or above -0.5 red,
    from -3 amber, from -10 lime, below that green, and silence (-60 or below) grey. Each boundary
    belongs to the hotter colour.
*/
const QColor& levelColour(double db);

} // namespace tolvane
