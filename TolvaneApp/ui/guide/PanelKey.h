#pragma once

#include "ui/controls/KeyPress.h"
#include "ui/paint/DrawList.h"

#include <QColor>
#include <QString>

#include <functional>

namespace tolvane {

/**
    The guide's key-like button: a 168 × 62 key face with a coloured lamp over a legend in
    capitals. The plug panel, the listen stage and the level coach each show one; the panel that
    makes it its default action lets Return press it (setDefault()). A press calls the action
    once. Disabled, it ignores presses and looks the same. GUI thread only.
*/
class PanelKey : public KeyPress {
public:
    static constexpr QSizeF size{168, 62};

    PanelKey(const QString& title, const QColor& lamp, std::function<void()> action,
             QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    void setLamp(const QColor& lamp);
    const QColor& lamp() const { return lamp_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    /** The default key of its panel: Return and Enter press it (the guide passes them on). */
    void setDefault(bool isDefault) { default_ = isDefault; }
    bool isDefault() const { return default_; }

    /** The key face, the lamp and the legend in a box of `size`. */
    static DrawList draw(const QString& title, const QColor& lamp, QSizeF size);

    QSize sizeHint() const override { return size.toSize(); }

protected:
    void paintContent(QPainter& painter, QSizeF size) override;

private:
    QString title_;
    QColor lamp_;
    std::function<void()> action_;
    bool default_ = false;
};

} // namespace tolvane
