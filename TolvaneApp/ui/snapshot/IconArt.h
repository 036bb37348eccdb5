#pragma once

#include "ui/paint/DrawList.h"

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

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
