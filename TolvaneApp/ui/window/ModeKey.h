#pragma once

#include "ui/window/ModeKeys.h"

#include <QAbstractButton>

namespace tolvane {

/**
    A frameless mode key: its title in the alternate display face at 11 pixels with 1.2 pixels
    between letters, chalk while it names the current mode, grey otherwise. A selected key reads
    as checked to a screen reader. The host sets the face whenever the mode moves and handles
    clicked(). GUI thread only.
*/
class ModeKey : public QAbstractButton {
public:
    explicit ModeKey(const ModeKeyFace& face, QWidget* parent = nullptr);

    void setFace(const ModeKeyFace& face);
    const ModeKeyFace& face() const { return face_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    ModeKeyFace face_;
};

} // namespace tolvane
