#include "ui/snapshot/OffscreenRenderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <fstream>

namespace tolvane {
namespace {

/** Runs what is queued until nothing more is, without waiting for timers. */
void settle() {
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

int OffscreenRenderer::writePng(const QImage& image, const std::filesystem::path& file) {
    if (image.isNull())
        return 1;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || data.isEmpty())
        return 1;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out)
            return 1;
        if (out.write(data.constData(), data.size()) && out.flush())
            return 0;
    }
    // A partial picture would pass for a finished one.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return 1;
}

} // namespace tolvane
