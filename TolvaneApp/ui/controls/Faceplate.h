#pragma once

#include <QPixmap>
#include <QWidget>

namespace tolvane {

/**
    The dark, faintly grainy panel behind everything else in a window or panel (FaceplateDrawing
    says what it draws): it fills the whole widget, and the host lays its content on it as
    children. Every faceplate with grain shares the one texture of FaceplateGrain. The picture is
    kept per size, so the repaints of the children above it only copy pixels. GUI thread only.
*/
class Faceplate : public QWidget {
public:
    explicit Faceplate(bool grain = true, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const bool grain_;
    QPixmap picture_;
};

} // namespace tolvane
