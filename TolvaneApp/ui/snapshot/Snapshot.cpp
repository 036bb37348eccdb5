/*
 * Runs one snapshot from end to end. It parses the request, prepares the takes folder when the
 * scene needs it, and pins the platform, grain and clock. It then builds, captures and writes the
 * scene inside one try, so any std::exception becomes a message and exit status 1.
 */
#include "ui/snapshot/Snapshot.h"

#include "support/Clock.h"
#include "support/LiveServices.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/platform/QtExecutor.h"
#include "ui/snapshot/OffscreenRenderer.h"
#include "ui/snapshot/SampleTakesFolder.h"
#include "ui/snapshot/SnapshotScenes.h"
#include "ui/style/AppStyle.h"

#include <QApplication>

#include <iostream>

namespace tolvane {
namespace {

// Fixed so the faceplate texture comes out the same on every run.
constexpr std::uint64_t grainSeed = 0x70'1A'4E'5E'ED;

/** Friday 25 September 2026, 22:30 UTC: late in the evening of the newest sample take. */
class FixedClock final : public Clock {
public:
    // Neither time ever moves, so every read while the scene is built and settled gives the same
    // instant.
    SystemTime now() const override { return SystemTime(std::chrono::seconds(1790375400)); }
    double monotonicSeconds() const override { return 1000; }
};

/** The same pixels on every machine: offscreen, unscaled, at 96 dots per inch. */
void fixThePlatform() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
}

} // namespace

int runSnapshot(int argc, char** argv, const std::filesystem::path& png) {
    liveServices = false;
    const auto request = SnapshotRequest::parse(std::vector<std::string>(argv, argv + argc));

    std::filesystem::path takesFolder;
    // This happens before any Qt object exists. A given folder is used as it is, and a failed
    // rebuild ends the run with 1 and no message.
    if (request.scene == SnapshotRequest::Scene::takes) {
        const auto folder = request.takesFolder ? std::optional(*request.takesFolder)
                                                : SampleTakesFolder::rebuild(SampleTakesFolder::location());
        if (!folder)
            return 1;
        takesFolder = *folder;
    }

    // Qt reads these variables when the application is constructed, so they must be set first.
    fixThePlatform();
    FaceplateGrain::fixSeed(grainSeed);
    QApplication application(argc, argv);
    AppStyle::apply(application);
    QtExecutor executor;
    FixedClock clock;
    try {
        SnapshotScenes scenes(executor, clock);
        auto scene = scenes.build(request, takesFolder);
        OffscreenRenderer::writePng(OffscreenRenderer::capture(*scene.widget, scene.withBackground), png);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << "Tolvane: " << failure.what() << "\n";
        return 1;
    }
}

} // namespace tolvane
