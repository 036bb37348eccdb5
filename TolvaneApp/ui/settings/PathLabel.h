#pragma once

#include <QWidget>

namespace tolvane {

/**
    A path on one line that loses its beginning, not its end, when it is wider than the label:
    "…/Sets/Tolvane" keeps the folder's own name in view. Its width follows the layout; the whole
    path is its tooltip and its accessible name. GUI thread only.
*/
class PathLabel : public QWidget {
public:
    explicit PathLabel(QWidget* parent = nullptr);

    void setPath(const QString& path);
    const QString& path() const { return path_; }
    /** The text as it is drawn at the current width. */
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString path_;
};

} // namespace tolvane
