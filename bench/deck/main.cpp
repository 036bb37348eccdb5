// The deck's drawing cost. First the time to paint one frame of a recording deck, the whole deck
// with its press area, at 480 × 580 (d ≈ 429) and at twice that, with the base already kept as a
// picture: the median and the slowest tenth of 240 frames, on one core. Then the processor time
// the process spends in a minute of a shown deck, recording with its motion on (its frame clock
// at 24 a second) and off (the frames at the clock's ten a second), the levels and history fed 30
// times a second as the model does, and settled (nothing fed), with the paints each one took and
// the pixels they covered. Runs offscreen; prints figures only, other work on the machine skews
// them. Pinned to one core. `bench-deck SECONDS` shortens the shown runs.

#include "Measure.h"

#include "ui/deck/DeckPressArea.h"
#include "ui/deck/DeckRing.h"
#include "ui/style/AppStyle.h"

#include "support/Clock.h"
#include "support/ManualExecutor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QTimer>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace tolvane;

/** The processor time of this thread to the nanosecond: the kernel's ticks are too coarse for a frame. */
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/** Ten seconds of a set's levels, as the deck's history holds them. */
std::vector<float> history(int offset) {
    std::vector<float> levels;
    for (int i = 0; i < 600; ++i) {
        const int n = i + offset;
        levels.push_back(static_cast<float>(-8 + 6 * std::sin(n * 0.07) + 2 * std::sin(n * 0.9)));
    }
    return levels;
}

MeterLevels levelsAt(int tick) {
    const auto level = static_cast<float>(-9 + 4 * std::sin(tick * 0.3));
    return {level, level - 2, level + 3, level + 1, false};
}

/** Counts the deck's paints and the pixels they covered. */
class PaintCounter final : public QObject {
public:
    int paints = 0;
    double pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<double>(rect.width()) * rect.height();
        }
        return false;
    }
};

void frameCost(QSize size) {
    ManualExecutor clock;
    DeckRing ring(clock);
    ring.setTakeNumber(12);
    ring.setState(DeckState{DeckState::Recording{clock.now() - std::chrono::seconds(754)}});
    ring.setHistory(history(0));
    ring.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int frame = 0; frame < 24 * 12; ++frame) {
        clock.advance(1.0 / 24);
        ring.frame();
        ring.setLevels(levelsAt(frame));
        ring.setHistory(history(frame));
        image.fill(Qt::transparent);
        QElapsedTimer timer;
        const double before = threadSeconds();
        timer.start();
        ring.render(&image);
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const double cpu = threadSeconds() - before;
        if (frame >= 48) // the first two seconds draw the kept pictures and let the arm come down
            times.push_back(std::max(elapsed, cpu));
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double slowTenth = times[times.size() * 9 / 10];
    std::printf("frame %4dx%-4d  median %.2f ms  90th percentile %.2f ms  (%zu frames)\n", size.width(),
                size.height(), median * 1000, slowTenth * 1000, times.size());
}

void shownMinute(bool recording, bool still, double seconds) {
    DeckRing ring(SystemClock::shared());
    PaintCounter counter;
    ring.installEventFilter(&counter);
    ring.setTakeNumber(12);
    ring.setStill(still);
    ring.resize(480, 580);
    QTimer feed;
    int tick = 0;
    if (recording) {
        ring.setState(DeckState{DeckState::Recording{SystemClock::shared().now()}});
        feed.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feed, &QTimer::timeout, [&] {
            ++tick;
            ring.setLevels(levelsAt(tick));
            ring.setHistory(history(tick));
        });
        feed.start(33);
    }
    ring.show();
    // Let the first frames and the kept pictures be drawn before measuring.
    QTimer::singleShot(2000, [] { QApplication::exit(0); });
    QApplication::exec();
    // As in the window, which keeps the focus until Tab gives it to a control: no focus ring.
    ring.pressArea().clearFocus();
    counter.paints = 0;
    counter.pixels = 0;
    const tolvane::bench::Usage before = tolvane::bench::Usage::of(RUSAGE_SELF);
    QTimer::singleShot(static_cast<int>(seconds * 1000), [] { QApplication::exit(0); });
    QApplication::exec();
    const double cpu = (tolvane::bench::Usage::of(RUSAGE_SELF) - before).seconds;
    const char* what = !recording ? "settled" : still ? "recording, motion off" : "recording, motion on";
    std::printf("%-21s deck for %.0f s: processor %.3f s (%.3f s a minute, %.2f %% of a core), %d paints "
                "(%.1f a second, %.0f pixels each), frame clock %s\n",
                what, seconds, cpu, cpu * 60 / seconds, cpu / seconds * 100, counter.paints,
                counter.paints / seconds, counter.paints > 0 ? counter.pixels / counter.paints : 0.0,
                ring.animating() ? "running" : "stopped");
}

} // namespace

int main(int argc, char** argv) {
    // One core, as the target says; it also keeps Qt from spreading large fills over a thread pool.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    AppStyle::apply(application);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    std::printf("load average %s\n", tolvane::bench::loadAverage().c_str());
    frameCost({480, 580});
    frameCost({960, 1160});
    shownMinute(true, false, seconds);
    shownMinute(true, true, seconds);
    shownMinute(false, false, seconds);
    return 0;
}
