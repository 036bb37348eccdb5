#pragma once

#include "ui/style/Fonts.h"

#include <QAbstractButton>
#include <QColor>

namespace tolvane {

/**
    A button drawn as its label alone, in its own colour: the settings rows' actions. Held down the
    label darkens; disabled it fades. The label may change at any time ("Check", "Checking…");
    the button then takes the new label's width. GUI thread only.
*/
class PlainButton : public QAbstractButton {
public:
    PlainButton(const QString& label, FontSpec font, QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    const QColor& colour() const { return colour_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

} // namespace tolvane
