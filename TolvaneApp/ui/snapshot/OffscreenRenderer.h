#pragma once

#include <QImage>

#include <filesystem>

class QWidget;

namespace tolvane {

/**
    The last step of a snapshot: a finished widget, never shown on screen, laid out at the size
    its content asks for (its fixed size where it has one), given the events already queued so it
    can appear and settle, and captured into an image. Only what the widget paints lands in the
    image: the rest stays transparent, unless `withBackground` asks for the window's own
    background (the alerts). No wall time passes, so the same widget always gives the same pixels.
    GUI thread only.
*/
namespace OffscreenRenderer {

QImage capture(QWidget& widget, bool withBackground = false);

/**
    Writes `image` as PNG to `file`, which may lie in a folder that others write to: the picture is
    written beside it and renamed into place once whole (OutputFile), so a link at `file` is
    replaced and never written through, and a pipe there is refused rather than waited on. Throws
    std::runtime_error saying what failed when no PNG data could be made or the file could not be
    written; nothing is left at `file` then.
*/
void writePng(const QImage& image, const std::filesystem::path& file);

} // namespace OffscreenRenderer
} // namespace tolvane
