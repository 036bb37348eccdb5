#pragma once

#include "ui/style/Fonts.h"

#include <QString>

namespace tolvane {

/**
    Text sizes for painters that place texts side by side, as the draw list paints them: widths at
    the exact fractional size, and the anchor height that puts a text's baseline on a given line,
    so texts of different sizes in one row share their baseline. GUI thread (fonts).
*/
namespace TextMeasure {

double width(const QString& text, const FontSpec& font);
/** `text` cut with an ellipsis at its end to fit `available` pixels; whole when it fits. */
QString elided(const QString& text, const FontSpec& font, double available);
/** The y of a draw-list text anchor whose baseline falls on `baseline`. */
double anchorForBaseline(const FontSpec& font, double baseline);

} // namespace TextMeasure
} // namespace tolvane
