#include "ui/style/AppStyle.h"

#include "platform/files/PngImage.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QFile>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace tolvane {
namespace {

/**
    Fusion, with the arrow of the menu bar's extension button decoded by libpng: the menu bar asks
    for it when it is made, and Qt's image reader loads every image format plugin, libjpeg with
    them, to find the one for a PNG file.
*/
class FusionStyle final : public QProxyStyle {
public:
    FusionStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) {
            const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
            if (auto icon = extensionArrow(rtl); !icon.isNull())
                return icon;
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

private:
    /** The files Fusion's own icon is made of, at their sizes; null when one does not decode. */
    static QIcon extensionArrow(bool rtl) {
        QIcon icon;
        for (const char* size : {"8", "16", "32"}) {
            QFile file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-%1%2.png")
                           .arg(QLatin1String(rtl ? "rtl-" : ""), QLatin1String(size)));
            if (!file.open(QIODevice::ReadOnly))
                return {};
            const QByteArray bytes = file.readAll();
            const auto pixels = PngImage::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            if (!pixels)
                return {};
            icon.addPixmap(QPixmap::fromImage(QImage(pixels->rgba.data(), pixels->width, pixels->height,
                                                     pixels->width * 4, QImage::Format_RGBA8888)
                                                  .copy()));
        }
        return icon;
    }
};

} // namespace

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
    application.setStyle(new FusionStyle);
    application.setPalette(darkPalette());
    application.setFont(Fonts::font(FontSpec{FontFace::system, 13}));
}

} // namespace tolvane
