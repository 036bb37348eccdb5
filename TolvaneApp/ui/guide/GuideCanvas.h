#pragma once

#include "ui/paint/DrawList.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace tolvane {

/**
    A canvas for one of the guide's drawings: it paints the draw list its painting makes for the
    canvas's size, and, while running, repaints 30 times a second for the drawings that move by
    themselves. The painting reads the time it draws at itself. GUI thread only.
*/
class GuideCanvas : public QWidget {
public:
    using Painting = std::function<DrawList(QSizeF size)>;

    explicit GuideCanvas(Painting painting, QWidget* parent = nullptr);

    /** Repaints every 1/30 s while on; a still canvas repaints only when told to. */
    void setRunning(bool running);
    bool running() const { return timer_.isActive(); }

    /**
        Where the drawing's origin lies in the canvas; the painting gets the canvas less that margin
        on every side, and may draw into the margin.
    */
    void setContentOffset(QPointF offset);

    /** What it paints now, in the drawing's own coordinates, for tests. */
    DrawList drawing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painting painting_;
    QTimer timer_;
    QPointF offset_;
};

} // namespace tolvane
