#pragma once

#include "ui/paint/Symbols.h"

#include <QAbstractButton>
#include <QColor>

namespace tolvane {

/**
    A plain icon-only button: one symbol in one colour, centred in a frame of the size it is given,
    the whole frame the hit area, no bezel. Its label is its accessibility name; help texts are
    tool tips. Being disabled does not dim it: a host dims with setOpacity(). GUI thread only.
*/
class SymbolButton : public QAbstractButton {
public:
    /** `symbolSize`: the font size the symbol stands beside, which is the width of its box. */
    SymbolButton(Symbol symbol, const QColor& colour, double symbolSize, QSize frame,
                 QWidget* parent = nullptr);

    void setSymbol(Symbol symbol);
    Symbol symbol() const { return symbol_; }
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    QSize sizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol symbol_;
    QColor colour_;
    double symbolSize_;
    QSize frame_;
    double opacity_ = 1;
};

} // namespace tolvane
