#pragma once

#include "ui/style/Fonts.h"

#include <QAbstractButton>
#include <QColor>

namespace tolvane {

/**
    A plain key that is only its text, as the takes page's "FILE MANAGER": no bezel, the text in
    one colour, the whole frame the hit area. It is reached by Tab (a click does not move the focus
    to it), shows the focus ring round its text while it has the focus, and Space, Return and Enter
    press it; while it has the focus they are its own, not the window's shortcuts. Its frame leaves
    room round the text for the ring, so a host's margins may be that much smaller. Its text is its
    accessibility name. GUI thread only.
*/
class TextKey : public QAbstractButton {
public:
    TextKey(const QString& text, const FontSpec& font, const QColor& colour, QWidget* parent = nullptr);

    /** The room the frame leaves on each side of the text. */
    static QMarginsF ringRoom();
    /** Where the text lies in the frame. */
    QRectF textRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FontSpec font_;
    QColor colour_;
};

} // namespace tolvane
