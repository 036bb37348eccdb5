#pragma once

#include "ui/paint/DrawList.h"

#include <QSizeF>
#include <QWidget>

namespace tolvane {

/**
    The background of the installer window: the faceplate without grain, two plates and an arrow
    from the left one to the right one, at fixed positions laid out for 600 × 400; a larger
    canvas gets more faceplate, not larger art. GUI thread.
*/
class DiskImageArt : public QWidget {
public:
    explicit DiskImageArt(QWidget* parent = nullptr);

    /** The drawing over a canvas of `size`; pure. */
    static DrawList draw(QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
