#pragma once

#include <QImage>

#include <filesystem>

class QWidget;

namespace tolvane {

class SnapshotClock;

/**
    The last step of a snapshot: a finished widget, never shown on screen, laid out at the size
    its content asks for (its fixed size where it has one), given the events already queued so it
    can appear and settle, and captured into an image once its wait has passed. Only what the
    widget paints lands in the image: the rest stays transparent, unless `withBackground` asks for
    the window's own background (the alerts). GUI thread only.
*/
namespace OffscreenRenderer {

/** How long a view, and an alert, may run before the capture. */
inline constexpr double viewWait = 1.0;
inline constexpr double alertWait = 0.5;

/**
    Captures `widget` after its wait (alertWait with `withBackground`, else viewWait) has passed
    on `clock`, the virtual time its views read: frame by frame, each deck's frame clock ticks and
    draws while it runs, as on a screen, so a turning platter has moved and a swinging arm has
    landed. No wall time is waited for, so the same widget always gives the same pixels.
*/
QImage capture(QWidget& widget, SnapshotClock& clock, bool withBackground = false);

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
