#pragma once

#include "ui/style/Fonts.h"

#include <QAbstractButton>
#include <QColor>

namespace tolvane {

/**
    A plain text button without chrome: its title in one font and colour, the whole box the hit
    area, the focus ring around the title. The guide's quiet links and header key are such
    buttons. GUI thread only.
*/
class TextLink : public QAbstractButton {
public:
    TextLink(const QString& title, const FontSpec& font, const QColor& colour, QWidget* parent = nullptr);

    /** Where the title sits in a box wider than it. */
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    /** Where the title stands in the box. */
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
};

} // namespace tolvane
