#pragma once

#include "ui/paint/PictureCache.h"

#include <QWidget>

#include <optional>

namespace tolvane {

/**
    The dark, faintly grainy panel behind everything else in a window or panel (FaceplateDrawing
    says what it draws): it fills the whole widget, and the host lays its content on it as
    children. Every faceplate with grain shares the one texture of FaceplateGrain. The picture is
    kept per size and scale, so the repaints of the children above it only copy the pixels they
    reach, rectangle by rectangle; a new size begins it on a thread of its own, ahead of the
    paint. GUI thread only.
*/
/**
    Where a widget stands on its window, which decides the faceplate's pixels beneath it: its
    place and size in the window, the window's size (the plate's gradient spans it) and the scale.
*/
struct FaceplateSpot {
    QPoint inWindow;
    QSize size;
    QSize window;
    double scale = 1;

    static FaceplateSpot of(const QWidget& widget);
    bool operator==(const FaceplateSpot&) const = default;
};

class Faceplate : public QWidget {
public:
    explicit Faceplate(bool grain = true, QWidget* parent = nullptr);

    /**
        Begins the picture for the present size on a thread of its own. A resize does so by
        itself; a window sized before it is shown calls it at once, so the picture is drawn while
        the window is made.
    */
    void prepare();

    /**
        The plate's own pixels under `area` (its coordinates), at the screen's scale: what a child
        that paints every pixel of its own lays beneath what it draws, instead of the plate
        painting them first. An image of one device pixel a pixel, with a ratio of one.
    */
    QImage pixelsUnder(const QRect& area);

    /**
        The pixels of the faceplate `widget` stands on, under the whole widget, when nothing
        between them paints: null when it stands on no faceplate.
    */
    static QImage groundBeneath(const QWidget& widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PictureCache::Draw drawing() const;

    const bool grain_;
    PictureCache picture_;
};

/**
    The faceplate's pixels beneath a widget that lays them down itself and paints opaque, so that a
    repaint of the widget paints no plate first. They are taken again whenever the widget stands
    elsewhere on its window; with no faceplate beneath, the widget lets what lies below paint
    itself. GUI thread only.
*/
class FaceplateGround {
public:
    /** Whether `widget` lays the plate down itself from now on; its next paint takes it anew. */
    void setOn(QWidget& widget, bool on);
    /** At a paint of `widget`: the ground beneath it when it has moved since it was taken, else none. */
    std::optional<QImage> moved(QWidget& widget);

private:
    bool on_ = false;
    FaceplateSpot spot_; ///< where the ground was taken
};

} // namespace tolvane
