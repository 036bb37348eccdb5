/*
 * Checks that ModelBridge defers view updates. Changes to AppModel fields are gathered, and each
 * watching view's callback runs once on a later event-loop turn, however many changes arrived.
 * Views whose QObject was destroyed are dropped, including one destroyed by an earlier callback in
 * the same turn. schedule asks for a view's updates without any change, and merges with real
 * changes in the same turn.
 */
#include "ui/bridge/ModelBridge.h"

#include "ui/fixtures/BridgeRig.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace tolvane {
namespace {

using Field = AppModel::Field;

TEST(ModelBridge, UpdatesEachViewOncePerTurnAndForgetsDestroyedViews) {
    test::ModelRig rig;
    const auto model = rig.make();
    ModelBridge bridge(*model, rig.executor);
    int meterUpdates = 0;
    int otherUpdates = 0;
    auto meterView = std::make_unique<QObject>();
    QObject otherView;
    bridge.watch(meterView.get(), {AppModel::Field::levels, AppModel::Field::history},
                 [&] { ++meterUpdates; });
    bridge.watch(&otherView, {AppModel::Field::djName}, [&] { ++otherUpdates; });

    // Three ticks, each changing both watched fields, six changes in all, must still give the
    // meter view a single update.
    for (int tick = 1; tick <= 3; ++tick) {
        MeterLevels levels;
        levels.left = -20.0f + tick;
        model->setLevels(levels);
        model->setHistory(std::vector<float>(AppModel::historyLength, -30.0f + tick));
    }
    // Nothing runs in the caller's turn; updates wait for the event loop.
    EXPECT_EQ(meterUpdates, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(meterUpdates, 1);
    // otherView watches only djName, which none of the ticks touched.
    EXPECT_EQ(otherUpdates, 0);

    // Destroying the watched QObject must drop its watch, so the history change below no longer
    // reaches the meter callback.
    meterView.reset();
    model->setHistory(std::vector<float>(AppModel::historyLength, -10.0f));
    model->setDjName("DJ Test");
    QCoreApplication::processEvents();
    EXPECT_EQ(meterUpdates, 1);
    EXPECT_EQ(otherUpdates, 1);
}

TEST(ModelBridge, SkipsTheUpdateOfAViewThatAnEarlierUpdateOfTheSameTurnDestroyed) {
    test::ModelRig rig;
    const auto model = rig.make();
    ModelBridge bridge(*model, rig.executor);
    auto page = std::make_unique<QObject>();
    int pageUpdates = 0;
    // A window that rebuilds its page when the layout changes, watched before the page is.
    QObject window;
    // The window is watched first, so its callback runs first in the turn and destroys page before
    // page's own update would run.
    bridge.watch(&window, {AppModel::Field::isAdvanced}, [&] { page.reset(); });
    bridge.watch(page.get(), {AppModel::Field::isAdvanced}, [&] { ++pageUpdates; });
    // Flipping the current value guarantees a change whatever the rig's default is.
    model->setIsAdvanced(!model->isAdvanced());
    QCoreApplication::processEvents();
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(pageUpdates, 0);
}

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

    // Scheduling the same view twice before the turn still yields one run of each of its
    // callbacks.
    f.bridge.schedule(&view);
    f.bridge.schedule(&view);
    EXPECT_EQ(names + stops, 0) << "never in the caller's turn";
    test::settleViews();
    EXPECT_EQ(names, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(others, 0) << "only the view asked for";

    // A schedule and a real djName change in the same turn merge into one update for view, while
    // other gets its own for the change.
    f.bridge.schedule(&view);
    f.model->setDjName("DJ Test");
    test::settleViews();
    EXPECT_EQ(names, 2) << "one update for the schedule and the change together";
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(others, 1);
}

} // namespace
} // namespace tolvane
