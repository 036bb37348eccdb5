/*
 * Picks a level's colour by falling through thresholds, hottest first.
 */
#include "ui/style/LevelColour.h"

#include "ui/style/Palette.h"

namespace tolvane {

const QColor& levelColour(double db) {
    // Negated so that NaN, too, counts as silence.
    if (!(db > -60))
        return Palette::grey();
    if (db >= -0.5)
        return Palette::red();
    if (db >= -3)
        return Palette::amber();
    if (db >= -10)
        return Palette::lime();
    return Palette::green();
}

} // namespace tolvane
