#pragma once

#include "ui/guide/GuideFlow.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace tolvane {

class PageScroll;

/**
    A side page over the guide, as a sheet: the guide beneath dimmed and out of reach, the page
    in a 620 × 520 scrolling panel (no larger than the window) on the darkest colour at the top of
    the window, with Done in its top trailing corner. Done or Escape call `close`; the guide then
    takes the sheet away. GUI thread only.
*/
class GuideSheet : public QWidget {
public:
    static constexpr QSize panelSize{620, 520};

    GuideSheet(GuidePage page, std::function<void()> close, QWidget* parent);

    GuidePage page() const { return page_; }
    QPushButton* doneButton() const { return done_; }
    QWidget* panel() const { return panel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    GuidePage page_;
    std::function<void()> close_;
    QWidget* panel_;
    PageScroll* scroll_;
    QPushButton* done_;
};

} // namespace tolvane
