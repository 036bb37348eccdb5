#pragma once

#include "ui/style/Fonts.h"

#include <QRectF>
#include <QString>

namespace tolvane {

/** A line of text's measures in a style, in device-independent pixels, the baseline's start at 0. */
struct TextMetrics {
    Fonts::Exact exact; ///< the font and scale that draw it
    double width = 0;   ///< the advance
    double ascent = 0;
    double descent = 0;
    QRectF ink; ///< the glyphs' outlines; antialiasing reaches a pixel beyond

    /**
        The measures of `text` in `style`. Views draw the same few texts frame after frame (the
        digits of a clock, a caption), and each measure of Qt's shapes the text anew: the answers
        are kept per thread, a few thousand of them at most. Any thread.
    */
    static TextMetrics of(const FontSpec& style, const QString& text);
};

} // namespace tolvane
