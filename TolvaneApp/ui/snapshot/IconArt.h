#pragma once

#include "ui/paint/DrawList.h"

#include <QImage>
#include <QWidget>

namespace tolvane {

/**
    The application icon: a record on a dark rounded plate, a ring of level lights around it (12
    lit on the left, 11 on the right) and a tone arm resting on it. Every length is a fraction of
    the width `s`; the plate leaves a margin of 0.098 s where only its shadow falls, so the corners
    stay transparent. The widget draws it over its whole width and nothing behind it. GUI thread.
*/
class IconArt : public QWidget {
public:
    explicit IconArt(QWidget* parent = nullptr);

    /** The drawing for a canvas `s` wide; pure. */
    static DrawList draw(double s);
    /** The drawing on a transparent square image `size` pixels wide. */
    static QImage render(int size);

    /** The sizes the icon theme holds the application icon at, in pixels. */
    static constexpr int themeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
