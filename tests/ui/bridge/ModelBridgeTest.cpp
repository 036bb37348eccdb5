#include "ui/bridge/ModelBridge.h"

#include "ui/fixtures/BridgeRig.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using Field = AppModel::Field;

TEST(ModelBridge, AScheduledViewRunsEachOfItsUpdatesOnceOnALaterTurn) {
    test::BridgeRig f;
    int names = 0;
    int stops = 0;
    int others = 0;
    QObject view;
    QObject other;
    f.bridge.watch(&view, {Field::djName}, [&] { ++names; });
    f.bridge.watch(&view, {Field::confirmStop}, [&] { ++stops; });
    f.bridge.watch(&other, {Field::djName}, [&] { ++others; });

    f.bridge.schedule(&view);
    f.bridge.schedule(&view);
    EXPECT_EQ(names + stops, 0) << "never in the caller's turn";
    test::settleViews();
    EXPECT_EQ(names, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(others, 0) << "only the view asked for";

    f.bridge.schedule(&view);
    f.model->setDjName("DJ Test");
    test::settleViews();
    EXPECT_EQ(names, 2) << "one update for the schedule and the change together";
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(others, 1);
}

} // namespace
} // namespace tolvane
