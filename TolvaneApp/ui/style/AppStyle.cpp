#include "ui/style/AppStyle.h"

#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QStyleFactory>

namespace tolvane {

QPalette AppStyle::darkPalette() {
    QPalette palette;
    const struct {
        QPalette::ColorRole role;
        QColor colour;
    } roles[] = {
        {QPalette::Window, Palette::panel()},
        {QPalette::WindowText, Palette::chalk()},
        {QPalette::Base, Palette::ink()},
        {QPalette::AlternateBase, Palette::panel()},
        {QPalette::Text, Palette::chalk()},
        {QPalette::PlaceholderText, Palette::grey()},
        {QPalette::Button, Palette::panel()},
        {QPalette::ButtonText, Palette::chalk()},
        {QPalette::BrightText, Palette::red()},
        {QPalette::Highlight, Palette::lime()},
        {QPalette::HighlightedText, Palette::ink()},
        {QPalette::Link, Palette::lime()},
        {QPalette::ToolTipBase, Palette::panel()},
        {QPalette::ToolTipText, Palette::chalk()},
        // Fusion shades its bevels from these.
        {QPalette::Light, Palette::panel().lighter(160)},
        {QPalette::Midlight, Palette::panel().lighter(130)},
        {QPalette::Mid, Palette::panel().darker(130)},
        {QPalette::Dark, Palette::ink()},
        {QPalette::Shadow, Palette::plate()},
    };
    for (const auto& [role, colour] : roles)
        palette.setColor(role, colour);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, Palette::grey());
    return palette;
}

void AppStyle::apply(QApplication& application) {
    Fonts::registerBundled();
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(darkPalette());
    application.setFont(Fonts::font(FontSpec{FontFace::system, 13}));
}

} // namespace tolvane
