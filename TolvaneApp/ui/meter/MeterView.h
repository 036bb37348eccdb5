#pragma once

#include "model/MeterLevels.h"
#include "ui/paint/DrawList.h"

#include <QWidget>

namespace tolvane {

/**
    The two-row segmented level meter; MeterDrawing says what it draws. The host passes new levels
    as often as its meter ticks (30 times a second) and the meter repaints only the segments and
    texts that changed.
    Its height is fixed, 80 pixels or 17 compact; its width follows the layout; where it draws
    nothing it is transparent. For accessibility it is one element, "Level meter", whose value
    gives the two levels in whole decibels. GUI thread only.
*/
class MeterView : public QWidget {
public:
    MeterView(bool compact, int segments, QWidget* parent = nullptr);

    void setLevels(const MeterLevels& levels);
    const MeterLevels& levels() const { return levels_; }
    bool compact() const { return compact_; }
    int segments() const { return segments_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /** Takes in the drawing for the present levels and width, repainting what changed. */
    void refresh();

    DrawList shown_;
    MeterLevels levels_;
    bool compact_;
    int segments_;
};

} // namespace tolvane
