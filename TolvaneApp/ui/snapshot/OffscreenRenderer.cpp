/*
 * Turns a built widget into pixels and pixels into a PNG file. capture sizes the widget from its
 * fixed size or its hints, shows it off screen, drains queued events around a second sizing, and
 * paints it onto a transparent image. writePng encodes that image in memory first and only then
 * hands the bytes to OutputFile.
 */
#include "ui/snapshot/OffscreenRenderer.h"

#include "support/OutputFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <stdexcept>

namespace tolvane {
namespace {

/** Runs what is queued until nothing more is, without waiting for timers. */
void settle() {
    // Eight rounds, each delivering posted events and then whatever they queued, bound the work so
    // a widget that keeps posting cannot hang the run; processEvents returns without waiting for
    // timers.
    for (int turn = 0; turn < 8; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QSize fittingSize(QWidget& widget) {
    if (widget.minimumSize() == widget.maximumSize())
        return widget.minimumSize();
    if (widget.layout())
        widget.layout()->activate();
    if (widget.minimumWidth() == widget.maximumWidth() && widget.hasHeightForWidth())
        return {widget.minimumWidth(), widget.heightForWidth(widget.minimumWidth())};
    // Example: hint 300x200, minimum 320x0 and maximum 1000x150 give 320x200, which is bounded to
    // 320x150.
    const QSize hint =
        widget.sizeHint().expandedTo(widget.minimumSizeHint()).expandedTo(widget.minimumSize());
    return hint.boundedTo(widget.maximumSize());
}

} // namespace

QImage OffscreenRenderer::capture(QWidget& widget, bool withBackground) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(fittingSize(widget));
    widget.show();
    settle();
    // Showing polishes the widget and can change its hints, so it is sized again and given one
    // more settle.
    widget.resize(fittingSize(widget));
    settle();

    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const auto flags = withBackground
                           ? QWidget::RenderFlags(QWidget::DrawWindowBackground | QWidget::DrawChildren)
                           : QWidget::RenderFlags(QWidget::DrawChildren);
    widget.render(&painter, QPoint(), QRegion(), flags);
    painter.end();
    return image;
}

void OffscreenRenderer::writePng(const QImage& image, const std::filesystem::path& file) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (image.isNull() || !writer.write(image) || data.isEmpty())
        throw std::runtime_error("no PNG could be made of the picture");
    try {
        OutputFile::write(file, std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    } catch (const OutputFile::Error& error) {
        throw std::runtime_error("cannot write " + file.string() + ": " + error.what());
    }
}

} // namespace tolvane
