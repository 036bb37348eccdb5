/*
 * An icon-only QAbstractButton that paints one symbol centred in a fixed frame at an opacity the
 * host sets; both setters repaint only when the value changes.
 */
#include "ui/controls/SymbolButton.h"

#include "ui/controls/FocusStop.h"

#include <QPainter>

namespace tolvane {
namespace {

/** The frame has no bezel: the ring rounds it a little, as a key's corners. */
constexpr double ringRadius = 4;

} // namespace

SymbolButton::SymbolButton(Symbol symbol, const QColor& colour, double symbolSize, QSize frame,
                           QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), colour_(colour), symbolSize_(symbolSize), frame_(frame) {
    // A fixed size keeps the hit area exactly the frame passed in.
    setFixedSize(frame);
    FocusStop::install(*this, ringRadius);
}

void SymbolButton::setSymbol(Symbol symbol) {
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    update();
}

void SymbolButton::setOpacity(double opacity) {
    if (opacity == opacity_)
        return;
    opacity_ = opacity;
    update();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Opacity applies to the whole paint; the enabled state plays no part in how it looks.
    painter.setOpacity(opacity_);
    const QRectF box(QPointF(0, 0), QSizeF(symbolSize_, symbolSize_));
    // The square box of side symbolSize is moved so its centre meets the widget's centre: a 16 box
    // in a 28 × 28 frame lands at 6, 6.
    Symbols::paint(painter, symbol_, box.translated(QRectF(rect()).center() - box.center()), colour_);
}

} // namespace tolvane
