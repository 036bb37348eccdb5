#include "ui/snapshot/OffscreenRenderer.h"

#include "support/OutputFile.h"
#include "ui/deck/DeckRing.h"
#include "ui/snapshot/SnapshotClock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <stdexcept>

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

/**
    Lets `seconds` pass on `clock` at the decks' frame rate: each deck whose frame clock runs gets
    its frame at each moment and draws it at once. Their own Qt timers tick on wall time and may
    ask for a frame or a paint in between; a deck takes one frame a moment, and a paint without a
    frame leaves its motion as it is, so those change nothing.
*/
void runFrames(QWidget& widget, SnapshotClock& clock, double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * DeckMoving::frameRate));
    const double start = clock.elapsed();
    for (int i = 1; i <= frames; ++i) {
        settle();
        clock.advanceTo(start + seconds * i / frames);
        // The deck declares no meta-object of its own, so only a C++ cast tells it apart.
        for (auto* child : widget.findChildren<QWidget*>()) {
            auto* ring = dynamic_cast<DeckRing*>(child);
            if (ring == nullptr || !ring->animating())
                continue;
            ring->frame();
            QImage frame(ring->size(), QImage::Format_ARGB32_Premultiplied);
            frame.fill(Qt::transparent);
            ring->render(&frame, QPoint(), QRegion(), QWidget::RenderFlags());
        }
    }
}

} // namespace

QImage OffscreenRenderer::capture(QWidget& widget, SnapshotClock& clock, bool withBackground) {
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(fittingSize(widget));
    widget.show();
    settle();
    widget.resize(fittingSize(widget));
    runFrames(widget, clock, withBackground ? alertWait : viewWait);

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
