#pragma once

#include "ui/controls/Faceplate.h"
#include "ui/paint/PlacedPicture.h"

#include <QWidget>

#include <vector>

namespace tolvane {

/**
    A small level picture of the recent past (WaveformDrawing says what it draws): the host passes
    the level history, oldest first, whenever it changes, and the height of the drawing area; the
    view is 20 pixels higher and as wide as the layout makes it. Hidden from accessibility: the
    level meter beside it speaks for the levels. GUI thread only.
*/
class WaveformStrip : public QWidget {
public:
    explicit WaveformStrip(double height = 30, QWidget* parent = nullptr);

    void setHistory(std::vector<float> history);
    /**
        Lays the window's faceplate, the strip's ground and its guide lines beneath the bars itself
        when `onFaceplate`, as one picture kept per place and size: each repaint then copies it and
        draws the bars, and nothing beneath the strip is painted first. For a strip that stands
        straight on the faceplate.
    */
    void setOnFaceplate(bool onFaceplate);
    const std::vector<float>& history() const { return history_; }
    void setDrawingHeight(double height);
    double drawingHeight() const { return height_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /** The drawing area, in the view's coordinates. */
    QRectF drawingArea() const;

    std::vector<float> history_;
    double height_ = 0;
    FaceplateGround ground_;
    PlacedPicture beneath_; ///< the faceplate, the strip's ground and the guides
};

} // namespace tolvane
