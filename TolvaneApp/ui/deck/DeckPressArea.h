#pragma once

#include "ui/deck/DeckPress.h"
#include "ui/paint/DrawList.h"

#include <QAbstractButton>
#include <QTransform>

#include <functional>

namespace tolvane {

class DeckRing;

/**
    The deck's round press area, a button over the platter's centre: only the circle inside its
    square takes the pointer and presses. Under the pointer its caption turns into what a press
    does (easing over 0.15 s); held down it shrinks to 0.965 of its size (over 0.12 s). Its tooltip
    is the state's help text and its accessible name the state's label. Made by DeckRing, which
    places it and gives it what it shows; refresh() repaints only what changed since (a digit of
    the clock, the peak), and a paint that reaches none of its texts, as the deck's turning ring
    does at its corners, draws nothing. GUI thread only.
*/
class DeckPressArea : public QAbstractButton {
public:
    explicit DeckPressArea(DeckRing& ring);

    /** 0 away from the pointer, 1 under it, between while the change eases. */
    double hover() const;
    bool hovered() const { return hovered_; }
    /** An ease is under way: the ring keeps its frames coming. */
    bool easing() const;
    /** An ease is under way, or was at the last refresh: the next frame shows where it is now. */
    bool easeShown() const;
    /** What a screen reader hears beside the name: the clock with hours, and the peak. */
    QString spokenReadout() const;
    /** The state changed: new tooltip and accessible name. */
    void refreshTexts();
    /** Takes in what the deck shows now and repaints what looks different. */
    void refresh();

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    /** A value easing out from `from` to `to` over `duration` seconds from `since`. */
    struct Ease {
        double from = 0;
        double to = 0;
        double since = -1e9;
        double duration = 0;
        double at(double now) const;
        void head(double target, double now, double seconds);
    };

    void setHovered(bool hovered);
    double now() const;
    /** The pressed look's scale about the centre, and the column's place in the square. */
    QTransform placement() const;

    DeckRing& ring_;
    bool hovered_ = false;
    Ease hover_;
    Ease press_;
    bool easeShown_ = false; ///< an ease was under way at the last refresh
    DeckPressLook shownLook_;
    DrawList shown_;     ///< what the last refresh asked to be painted
    QTransform shownAt_; ///< where
    QRect shownArea_;    ///< the pixels its texts and icon cover
};

} // namespace tolvane
