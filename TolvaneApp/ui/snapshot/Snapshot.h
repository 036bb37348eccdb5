#pragma once

#include <filesystem>

namespace tolvane {

/**
    The snapshot mode: switches the live services off, reads the scene from the whole command line
    (SnapshotRequest), builds it on sample data with inert services, a fixed clock, a fixed grain
    seed and the embedded fonts, renders it offscreen and writes `png`. Runs its own application
    object on the offscreen platform at one pixel per point, so the same scene gives the same bytes
    on every run. Gives the process's exit status: 0 once the PNG file is written; 1 when the
    sample takes cannot be written, or, said on standard error, when a scene cannot be built, no
    image could be made or the file could not be written (OffscreenRenderer::writePng). Call it
    instead of starting the application, before any QApplication exists.
*/
int runSnapshot(int argc, char** argv, const std::filesystem::path& png);

} // namespace tolvane
