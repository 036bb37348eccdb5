// Tearing a snapshot scene down: views that are hidden and destroyed still reach the bridge and the
// model they read, so those go last.

#include "ui/snapshot/SnapshotScenes.h"

#include "support/ManualExecutor.h"
#include "ui/snapshot/OffscreenRenderer.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(SnapshotScenes, TheModelAndBridgeOutliveTheSceneThatReadsThem) {
    ManualExecutor executor;
    for (const char* value :
         {"main", "first", "settings", "settings-full", "menu", "setup", "setup:2:club"}) {
        SCOPED_TRACE(value);
        SnapshotScenes scenes(executor, executor);
        auto scene =
            scenes.build(SnapshotRequest::parse({"Tolvane", "--snapshot", "x.png", "--scene", value}));
        ASSERT_TRUE(scene.keep);
        OffscreenRenderer::capture(*scene.widget);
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
