#pragma once

#include <QScrollArea>

namespace tolvane {

/**
    A scroll area for a page on the faceplate or on a card: no frame and no ground of its own, so
    what lies beneath shows through; the faceplate's scroll bar (AppStyle), drawn only while the
    page is longer than the view; and no stop of the keyboard's walk of its own. Whichever control
    of the page takes the focus, by Tab or otherwise, is scrolled into view with its ring (the
    ring's rectangle, not the control's box, when the box is wider than the view); a page that
    keeps the focus on itself (the takes column) scrolls its keys by itself. The page is as wide
    as the view and at least as high, taller when its layout needs it. GUI thread only.
*/
class PageScroll : public QScrollArea {
public:
    explicit PageScroll(QWidget* parent = nullptr);

    /** Shows `page`, which the area takes over. */
    void setPage(QWidget* page);

protected:
    /** Qt's own scroll to the control Tab reaches is left out: follow() scrolls to its ring. */
    bool focusNextPrevChild(bool next) override;

private:
    /** Whether `control` lies on the page, the page itself not counted. */
    bool holds(const QWidget* control) const;
    void follow(QWidget* focus);
    /** What `control`'s ring covers, in its own pixels. */
    static QRect ringArea(QWidget& control);
    /** Scrolls `area` of the page into view. */
    void reveal(const QRect& area);
};

} // namespace tolvane
