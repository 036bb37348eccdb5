#include "ui/platform/OffThread.h"

#include "fixtures/Eventually.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tolvane {
namespace {

TEST(OffThread, TheWorkRunsElsewhereWhileTheGuiThreadGoesOnTurning) {
    std::atomic<bool> turned = false;
    std::thread::id worker;
    QTimer::singleShot(0, [&turned] { turned = true; });
    bool sawTurn = false;
    OffThread::await([&] {
        worker = std::this_thread::get_id();
        // Only a GUI thread that goes on turning runs the timer meanwhile.
        sawTurn = test::eventually([&turned] { return turned.load(); }, 20);
    });
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(sawTurn);

    // Work done before the loop begins still ends it.
    int runs = 0;
    OffThread::await([&runs] { ++runs; });
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace tolvane
