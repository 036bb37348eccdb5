#pragma once

#include <QLineEdit>

namespace tolvane {

/**
    A one-line text field with a rounded border, at the small control size: the panel colour inside
    a grey border, faded when disabled; the focus shows only as the faceplate's ring around it.
    Everything else is the line edit's own (typing, the placeholder, the clipboard). GUI thread
    only.
*/
class RoundedField : public QLineEdit {
public:
    explicit RoundedField(QWidget* parent = nullptr);

    /** The border's corner radius. */
    static constexpr double radius = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tolvane
