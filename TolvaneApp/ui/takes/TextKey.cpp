/*
 * Implements a button that is only its text, with a frame made of the text plus margins for the
 * focus ring. ringRoom() adds the outline air to the ring's reach, sizeHint() grows the measured
 * text by that room, and paintEvent() draws the text inside textRect() and, while focused, the
 * ring just outside the text. event() claims the keys FocusStop::pressesKey accepts as shortcut
 * overrides, so the window's shortcuts do not take them, and keyPressEvent() then clicks on Return
 * and Enter.
 */
#include "ui/takes/TextKey.h"

#include "ui/controls/FocusStop.h"
#include "ui/paint/DrawList.h"
#include "ui/paint/FocusRing.h"
#include "ui/takes/KeyRow.h"
#include "ui/takes/TextMeasure.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

namespace tolvane {
namespace {

/** The air between the text and the ring's outline. */
constexpr QMarginsF outlineAir{4, 3, 4, 3};
constexpr double outlineRadius = 4;

// Fonts::exact returns a font and a scale, and the metrics are multiplied back by that scale, as
// TextMeasure::width does for the width.
double lineHeight(const FontSpec& style) {
    const auto [font, scale] = Fonts::exact(style);
    return QFontMetricsF(font).height() * scale;
}

} // namespace

TextKey::TextKey(const QString& text, const FontSpec& font, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent), font_(font), colour_(colour) {
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QMarginsF TextKey::ringRoom() {
    const double reach = FocusRing::reach;
    return outlineAir + QMarginsF(reach, reach, reach, reach);
}

QRectF TextKey::textRect() const {
    return QRectF(rect()).marginsRemoved(ringRoom());
}

QSize TextKey::sizeHint() const {
    const QSizeF words(TextMeasure::width(text(), font_), lineHeight(font_));
    // Adds just under a pixel before toSize() rounds, so the frame is never smaller than the
    // fractional text; for example, 40.3 becomes 41.
    return (words.grownBy(ringRoom()) + QSizeF(0.999, 0.999)).toSize();
}

void TextKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = textRect();
    DrawList list;
    list.items.push_back(
        DrawList::Text{text(), font_, colour_, {area.left(), area.center().y()}, TextAnchor::leading});
    list.paint(painter);
    // The ring sits on the text area grown by outlineAir, so with its reach it stays inside the
    // room ringRoom() left in the frame.
    if (hasFocus())
        FocusRing::paint(painter, area.marginsAdded(outlineAir), outlineRadius);
}

bool TextKey::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key to keyPressEvent instead of firing a window
    // shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride && FocusStop::pressesKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractButton::event(event);
}

void TextKey::keyPressEvent(QKeyEvent* event) {
    // A button presses on Space by itself; Return and Enter press it as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && FocusStop::pressesKey(*event)) {
        // A held key does not click again, but its repeats are still accepted so they go nowhere
        // else.
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace tolvane
