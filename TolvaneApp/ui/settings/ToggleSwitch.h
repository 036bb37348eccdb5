#pragma once

#include <QAbstractButton>

namespace tolvane {

/**
    An on/off switch at the small control size: a rounded track, lime while on, with a round knob
    at the end it is switched to. A click flips it and emits the button's clicked(bool); the host
    sets it back when the model refuses. For a screen reader it is a check box named after the row
    its title labels. GUI thread only.
*/
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
