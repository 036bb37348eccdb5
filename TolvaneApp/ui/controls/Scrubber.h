#pragma once

#include <QWidget>

#include <functional>

namespace tolvane {

/**
    The draggable position bar of the playback bar (ScrubberLayout says what it draws). A press
    anywhere on it, and every move of a drag, asks `seek` for the fraction under the pointer;
    nothing is sent when the drag ends. For accessibility it is one adjustable element, "Place in
    the take", whose value is the whole percent and whose increment and decrement ask for 5 % more
    or less, as Left and Right do while it has the focus. The fractions asked for are not clamped: the model
   does that. GUI thread only.
*/
class Scrubber : public QWidget {
public:
    using Seek = std::function<void(double)>;

    explicit Scrubber(QWidget* parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    void setSeek(Seek seek) { seek_ = std::move(seek); }
    /** Asks `seek` for `fraction`, as a drag or an accessibility action does. */
    void requestSeek(double fraction) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double fraction_ = 0;
    Seek seek_;
};

} // namespace tolvane
