#pragma once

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
    const std::vector<float>& history() const { return history_; }
    void setDrawingHeight(double height);
    double drawingHeight() const { return height_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<float> history_;
    double height_ = 0;
};

} // namespace tolvane
