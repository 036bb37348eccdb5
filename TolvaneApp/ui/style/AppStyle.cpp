/*
 * Sets up the app's look: Fusion wrapped in a proxy, a dark palette built from Palette's colours,
 * and the bundled fonts, all applied by apply(). The proxy computes scroll-bar geometry in
 * scrollBarPart() and paints with ScrollBarDrawing, so hit-testing and drawing use the same
 * rectangles. It swaps the colours of the default push button. For widgets marked with
 * setOwnFocusSign(), a FocusLeftOut guard clears the focus state during each draw call. The
 * toolbar extension icon is decoded from Qt's resource PNGs through PngImage.
 */
#include "ui/style/AppStyle.h"

#include "platform/files/PngImage.h"
#include "ui/paint/ScrollBarDrawing.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace tolvane {
namespace {

// The dynamic property name; a widget with this property set to true is treated as drawing its own
// focus ring.
constexpr const char* ownFocusSign = "tolvaneOwnFocusSign";

/** While it lives, `option` shows no focus when its control draws a ring of its own. */
class FocusLeftOut {
public:
    // The style API passes the option as const, but its state is changed here and restored by the
    // destructor, so the change lasts only for one drawing call.
    FocusLeftOut(const QStyleOption* option, const QWidget* widget)
        : option_(option && AppStyle::hasOwnFocusSign(widget) ? const_cast<QStyleOption*>(option) : nullptr) {
        if (option_) {
            saved_ = option_->state;
            option_->state &= ~QStyle::State_HasFocus;
        }
    }
    ~FocusLeftOut() {
        if (option_)
            option_->state = saved_;
    }
    // Copying is disabled so each saved state has exactly one guard to restore it.
    FocusLeftOut(const FocusLeftOut&) = delete;
    FocusLeftOut& operator=(const FocusLeftOut&) = delete;

private:
    QStyleOption* option_;
    QStyle::State saved_{};
};

/** The part of a scroll bar: the cap as long as the page is of the whole, no arrow buttons. */
QRect scrollBarPart(const QStyleOptionSlider& bar, QStyle::SubControl part) {
    const QRect whole = bar.rect;
    const bool vertical = bar.orientation == Qt::Vertical;
    const int length = vertical ? whole.height() : whole.width();
    // When the minimum equals the maximum, nothing scrolls and the cap fills the whole track.
    int capLength = length;
    if (bar.maximum != bar.minimum) {
        const qint64 range = qint64(bar.maximum) - bar.minimum;
        // The cap is page / (range + page) of the track: range 300, page 100 and a 200-pixel track
        // give 100 × 200 / 400 = 50; qint64 keeps the product from overflowing.
        capLength = static_cast<int>(qint64(bar.pageStep) * length / (range + bar.pageStep));
        // At least sliderMinimum, unless the track itself is shorter, and never longer than the
        // track.
        capLength = std::clamp(capLength, std::min(ScrollBarDrawing::sliderMinimum, length), length);
    }
    // The cap's start is placed within the free length (length - capLength) and honours
    // upsideDown.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - capLength, bar.upsideDown);
    const auto span = [&](int from, int size) {
        return vertical ? QRect(whole.left(), whole.top() + from, whole.width(), size)
                        : QRect(whole.left() + from, whole.top(), size, whole.height());
    };
    QRect found;
    switch (part) {
    case QStyle::SC_ScrollBarSlider:
        found = span(start, capLength);
        break;
    // The sub and add pages are the spans before and after the cap; with no arrow buttons, the
    // groove is the whole rectangle.
    case QStyle::SC_ScrollBarSubPage:
        found = span(0, start);
        break;
    case QStyle::SC_ScrollBarAddPage:
        found = span(start + capLength, length - start - capLength);
        break;
    case QStyle::SC_ScrollBarGroove:
        found = whole;
        break;
    default:
        // Arrow sub-controls get an empty rectangle, so they can never be hit.
        return {};
    }
    // Mirrors the rectangle in right-to-left layouts.
    return QStyle::visualRect(bar.direction, whole, found);
}

/**
    Fusion, with the arrow of the menu bar's extension button decoded by libpng: the menu bar asks
    for it when it is made, and Qt's image reader loads every image format plugin, libjpeg with
    them, to find the one for a PNG file.
*/
class FusionStyle final : public QProxyStyle {
public:
    FusionStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Both metrics come from ScrollBarDrawing, so the space the layout gives a bar matches
        // what is drawn.
        if (metric == PM_ScrollBarExtent)
            return ScrollBarDrawing::extent;
        if (metric == PM_ScrollBarSliderMin)
            return ScrollBarDrawing::sliderMinimum;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        // Every scroll-bar part goes through scrollBarPart(), so Qt hit-tests the same geometry
        // that drawScrollBar() paints.
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
            bar && control == CC_ScrollBar)
            return scrollBarPart(*bar, part);
        return QProxyStyle::subControlRect(control, option, part, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
            bar && control == CC_ScrollBar) {
            drawScrollBar(*bar, *painter);
            return;
        }
        // Other complex controls draw as Fusion does, without the focus state for widgets with
        // their own focus sign.
        FocusLeftOut plain(option, widget);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // For an enabled, non-flat default button, the button and text colours swap and the
        // default flag is cleared, so Fusion does not draw its highlight mark.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            button && element == CE_PushButton && isDefault(*button)) {
            QStyleOptionButton inverted(*button);
            inverted.features &= ~QStyleOptionButton::DefaultButton;
            // The Disabled group is left alone, since isDefault() already excludes disabled
            // buttons.
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                inverted.palette.setColor(group, QPalette::Button,
                                          button->palette.color(group, QPalette::ButtonText));
                inverted.palette.setColor(group, QPalette::ButtonText,
                                          button->palette.color(group, QPalette::Button));
            }
            FocusLeftOut plain(&inverted, widget);
            QProxyStyle::drawControl(element, &inverted, painter, widget);
            return;
        }
        FocusLeftOut plain(option, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Widgets with their own focus sign get no focus frame at all; all other widgets keep
        // Fusion's.
        if (element == PE_FrameFocusRect && AppStyle::hasOwnFocusSign(widget))
            return;
        FocusLeftOut plain(option, widget);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton) {
            // Without an option, the application's layout direction chooses which arrow to use.
            const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
            // Falls back to Fusion's own icon when the resource files cannot be read or decoded.
            if (auto icon = extensionArrow(rtl); !icon.isNull())
                return icon;
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

private:
    /** Fusion marks the default button with the highlight colour, which is the focus ring's. */
    static bool isDefault(const QStyleOptionButton& button) {
        return (button.features & QStyleOptionButton::DefaultButton) && (button.state & State_Enabled) &&
               !(button.features & QStyleOptionButton::Flat);
    }

    void drawScrollBar(const QStyleOptionSlider& bar, QPainter& painter) const {
        // Dragging takes precedence over hovering, and both states need the pointer on the cap
        // itself rather than on the track.
        const bool onCap = bar.activeSubControls & SC_ScrollBarSlider;
        auto cap = ScrollBarDrawing::Cap::resting;
        if (onCap && (bar.state & State_Sunken))
            cap = ScrollBarDrawing::Cap::dragged;
        else if (onCap && (bar.state & State_MouseOver))
            cap = ScrollBarDrawing::Cap::hovered;
        // save() and restore() return the painter to the caller unchanged.
        painter.save();
        ScrollBarDrawing::draw(QRectF(bar.rect), QRectF(scrollBarPart(bar, SC_ScrollBarSlider)),
                               bar.orientation, cap, bar.maximum != bar.minimum)
            .paint(painter);
        painter.restore();
    }

    /** The files Fusion's own icon is made of, at their sizes; null when one does not decode. */
    static QIcon extensionArrow(bool rtl) {
        QIcon icon;
        // Three sizes go into one QIcon; a failure at any size drops the whole icon.
        for (const char* size : {"8", "16", "32"}) {
            QFile file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-%1%2.png")
                           .arg(QLatin1String(rtl ? "rtl-" : ""), QLatin1String(size)));
            if (!file.open(QIODevice::ReadOnly))
                return {};
            const QByteArray bytes = file.readAll();
            const auto pixels = PngImage::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            if (!pixels)
                return {};
            // copy() gives the image its own pixels, because the QImage only wraps the decoded
            // buffer, which is freed at the end of this iteration.
            icon.addPixmap(QPixmap::fromImage(QImage(pixels->rgba.data(), pixels->width, pixels->height,
                                                     pixels->width * 4, QImage::Format_RGBA8888)
                                                  .copy()));
        }
        return icon;
    }
};

} // namespace

QPalette AppStyle::darkPalette() {
    // Each listed role is set for all colour groups; afterwards only the disabled text roles are
    // overridden with grey.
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

void AppStyle::setOwnFocusSign(QWidget& control) {
    control.setProperty(ownFocusSign, true);
}

bool AppStyle::hasOwnFocusSign(const QWidget* control) {
    return control && control->property(ownFocusSign).toBool();
}

// The palette is set after the style, so the app's dark palette is the one in force.
void AppStyle::apply(QApplication& application) {
    Fonts::registerBundled();
    application.setStyle(new FusionStyle);
    application.setPalette(darkPalette());
    application.setFont(Fonts::font(FontSpec{FontFace::system, 13}));
}

} // namespace tolvane
