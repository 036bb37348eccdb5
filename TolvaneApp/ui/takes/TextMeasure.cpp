#include "ui/takes/TextMeasure.h"

#include <QFontMetricsF>

#include <algorithm>

namespace tolvane::TextMeasure {

double width(const QString& text, const FontSpec& font) {
    const auto [qtFont, scale] = Fonts::exact(font);
    return QFontMetricsF(qtFont).horizontalAdvance(text) * scale;
}

QString elided(const QString& text, const FontSpec& font, double available) {
    const auto [qtFont, scale] = Fonts::exact(font);
    QString cut = QFontMetricsF(qtFont).elidedText(text, Qt::ElideRight, std::max(0.0, available / scale));
    // A cut after a word leaves its space before the ellipsis: "CLIPPED IN …" reads as a gap.
    if (cut != text && cut.endsWith(QChar(0x2026))) {
        qsizetype end = cut.size() - 1;
        while (end > 0 && cut[end - 1].isSpace())
            --end;
        cut.remove(end, cut.size() - 1 - end);
    }
    return cut;
}

double anchorForBaseline(const FontSpec& font, double baseline) {
    // The draw list centres the line box, ascent over descent, on the anchor.
    const auto [qtFont, scale] = Fonts::exact(font);
    const QFontMetricsF metrics(qtFont);
    return baseline - (metrics.ascent() - metrics.descent()) * scale / 2;
}

} // namespace tolvane::TextMeasure
