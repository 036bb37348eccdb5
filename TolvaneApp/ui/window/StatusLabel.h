#pragma once

#include <QLabel>

namespace tolvane {

/**
    The status text under the source menu: a label in the callout style that wraps onto at most
    the status text's two lines, as tall as the lines it shows, and ends the last in "…" when the
    text goes on; squeezed lower than that, it shows the lines that fit whole. text() and what a
    screen reader reads stay the whole text. GUI thread only.
*/
class StatusLabel : public QLabel {
public:
    explicit StatusLabel(QWidget* parent = nullptr);

    /** The lines as they are drawn at the current width. */
    QStringList shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
