#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tolvane {

/**
    A row of segments of which at most one is picked, at the small control size and its natural
    width: the picked one filled lime. No segment may be picked, when the value it shows is none
    of them. A click on a segment calls `onPick` with its index, also for the picked one; the
    host then sets what the model holds. Left and right arrows move the pick while it has the
    focus. For a screen reader it is a group named after its row, its value the picked label.
    GUI thread only.
*/
class SegmentedPicker : public QWidget {
public:
    explicit SegmentedPicker(QStringList segments, QWidget* parent = nullptr);

    void setSelected(std::optional<int> index);
    std::optional<int> selected() const { return selected_; }
    const QStringList& segments() const { return segments_; }
    /** Where segment `index` lies in the picker. */
    QRect segmentRect(int index) const;

    std::function<void(int)> onPick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int segmentAt(QPoint point) const;
    void pick(int index);

    QStringList segments_;
    std::optional<int> selected_;
    int pressed_ = -1;
};

} // namespace tolvane
