/*
 * Tests AfterFirstFrame, which runs its work once: after the first window has painted, or after a
 * time bound if no window paints. If it is destroyed first, the work never runs. CountingWindow
 * counts paint events, so each test can tell whether a frame came before the work. whileRunning
 * waits until a condition holds, with an optional limit as its second argument.
 */
#include "ui/platform/AfterFirstFrame.h"

#include "ui/fixtures/WhileRunning.h"

#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace tolvane {
namespace {

/** A window that counts its paints. */
class CountingWindow final : public QWidget {
public:
    int paints = 0;

protected:
    // Counting in event() needs no painting code, and the base handler still runs.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QWidget::event(event);
    }
};

TEST(AfterFirstFrame, TheWorkRunsOnceTheFirstWindowHasPainted) {
    CountingWindow window;
    window.resize(120, 80);
    std::optional<int> paintsBefore;
    int runs = 0;
    // A bound of 60000 is far longer than the test runs, so only a painted window can set the work
    // off.
    const AfterFirstFrame after(
        [&] {
            ++runs;
            paintsBefore = window.paints;
        },
        60'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "no window has painted yet";
    window.show();
    ASSERT_TRUE(test::whileRunning([&] { return runs > 0; }));
    // paintsBefore holds the paint count at the moment the work ran. At least one paint shows that
    // it ran after a frame.
    EXPECT_GE(paintsBefore.value_or(0), 1) << "ran before the frame was drawn";
    window.update();
    // A further paint must not run the work again.
    test::whileRunning([&] { return window.paints > *paintsBefore; }, 2);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, WithoutAPaintedWindowTheWorkRunsAtTheLatestBound) {
    int runs = 0;
    // With a bound of 20 and no window at all, the bound alone must run the work.
    const AfterFirstFrame after([&] { ++runs; }, 20);
    ASSERT_TRUE(test::whileRunning([&] { return runs > 0; }));
    CountingWindow window;
    window.show();
    test::whileRunning([&] { return window.paints > 0; }, 2);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, DestroyedBeforeTheFirstFrameTheWorkNeverRuns) {
    int runs = 0;
    {
        const AfterFirstFrame after([&] { ++runs; }, 20);
    }
    CountingWindow window;
    window.show();
    test::whileRunning([&] { return window.paints > 0; }, 2);
    // The always-false wait lets time pass beyond the bound of 20 before the count is checked.
    test::whileRunning([] { return false; }, 0.1);
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace tolvane
