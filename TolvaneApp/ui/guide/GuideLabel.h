#pragma once

#include "ui/style/Fonts.h"
#include "ui/style/TextColour.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace tolvane {

/**
    A plain-text label of the guide in one font and colour; `wraps` lets it break into as many
    lines as its width needs, never cutting the text.
*/
inline QLabel* guideLabel(const QString& text, const FontSpec& font, const QColor& colour, bool wraps,
                          QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(font));
    setTextColour(*label, colour);
    label->setWordWrap(wraps);
    return label;
}

} // namespace tolvane
