// Snapshot scenes built and captured in this process: a playing deck has landed its arm and drawn
// its groove by the capture, on the scene's own clock; and tearing a scene down, views that are
// hidden and destroyed still reach the bridge and the model they read, so those go last.

#include "ui/snapshot/SnapshotScenes.h"

#include "support/ManualExecutor.h"
#include "ui/deck/DeckGeometry.h"
#include "ui/deck/DeckRing.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/snapshot/OffscreenRenderer.h"
#include "ui/snapshot/SnapshotClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvane {
namespace {

SnapshotRequest sceneNamed(const char* value) {
    return SnapshotRequest::parse({"Tolvane", "--snapshot", "x.png", "--scene", value});
}

DeckRing* deckIn(QWidget& widget) {
    for (auto* child : widget.findChildren<QWidget*>())
        if (auto* ring = dynamic_cast<DeckRing*>(child))
            return ring;
    return nullptr;
}

/** Pixels of the trace's colours between the stylus and the label, where the record is grey. */
int groovePixels(const QImage& image, QPointF centre, const DeckGeometry& g) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double radius = std::hypot(x - centre.x(), y - centre.y());
            if (radius < g.labelRadius + g.size * 0.02 || radius > g.recordRadius - g.size * 0.03)
                continue;
            const QColor c = test::pixelAt(image, x, y);
            count += c.green() > c.red() + 30 && c.green() > c.blue() + 60;
        }
    return count;
}

TEST(SnapshotScenes, APlayingDeckHasItsArmOnTheRecordAndItsGrooveDrawnAfterTheWait) {
    ManualExecutor executor;
    for (const char* value : {"playback", "playback-advanced"}) {
        SCOPED_TRACE(value);
        SnapshotClock clock;
        SnapshotScenes scenes(executor, clock);
        auto scene = scenes.build(sceneNamed(value));
        const QImage image = OffscreenRenderer::capture(*scene.widget, clock);
        test::saveArtifact(image, std::string("snapshot-scene-") + value);
        EXPECT_EQ(clock.elapsed(), OffscreenRenderer::viewWait) << "the wait passes on the scene's clock";

        DeckRing* ring = deckIn(*scene.widget);
        ASSERT_NE(ring, nullptr);
        EXPECT_GT(ring->motion().arm(), 0.9) << "the trace is drawn only under an arm that is down";
        const QRectF box = deckBox(QSizeF(ring->size()));
        const DeckGeometry g = DeckGeometry::of(box.size());
        const QPointF origin = QPointF(ring->mapTo(scene.widget.get(), QPoint())) + box.topLeft();
        // Halfway along the tube of an arm that is down, where the record shows while it is up.
        const QPoint tube = (origin + (g.pivot() + g.stylus(1)) / 2).toPoint();
        const QColor armSilver = QColor::fromRgbF(0.62f, 0.66f, 0.62f);
        EXPECT_TRUE(test::sameColour(test::pixelAt(image, tube.x(), tube.y()), armSilver, 4))
            << test::pixelAt(image, tube.x(), tube.y()).name().toStdString();
        EXPECT_GT(groovePixels(image, origin + g.centre(), g), 100);
    }
}

TEST(SnapshotScenes, TheModelAndBridgeOutliveTheSceneThatReadsThem) {
    ManualExecutor executor;
    for (const char* value :
         {"main", "first", "settings", "settings-full", "menu", "setup", "setup:2:club"}) {
        SCOPED_TRACE(value);
        SnapshotClock clock;
        SnapshotScenes scenes(executor, clock);
        auto scene = scenes.build(sceneNamed(value));
        ASSERT_TRUE(scene.keep);
        OffscreenRenderer::capture(*scene.widget, clock);
        const std::weak_ptr<void> kept = scene.keep;
        bool keptWhileTheViewEnded = false;
        QObject::connect(scene.widget.get(), &QObject::destroyed,
                         [&] { keptWhileTheViewEnded = !kept.expired(); });
        { const auto ending = std::move(scene); }
        EXPECT_TRUE(keptWhileTheViewEnded) << "the model or its bridge ended before the view";
        EXPECT_TRUE(kept.expired());
    }
}

} // namespace
} // namespace tolvane
