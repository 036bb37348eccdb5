// The takes page over a folder of 500 takes whose overviews are cached: the time from making the
// page to its first painted frame, and the time of each frame while the column scrolls from top to
// bottom and back by 40 pixels a frame, against the 16.7 ms of a 60 Hz display. Overviews load as
// the application loads them, on background threads from the cache; the figures say how many
// loads ran on the main thread. Runs offscreen at 96 DPI; prints figures only, and other work on
// the machine skews them.

#include "Measure.h"
#include "fixtures/model/ModelRig.h"
#include "model/adapters/SystemTakesLibrary.h"
#include "model/adapters/ThreadPoolRunner.h"
#include "takes/SampleTakes.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/style/AppStyle.h"
#include "ui/style/Fonts.h"
#include "ui/takes/TakesColumn.h"
#include "ui/takes/TakesPage.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace tolvane;
using Steady = std::chrono::steady_clock;

constexpr int takeCount = 500;
constexpr int scrollStep = 40;

double millisecondsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

/** The real library, counting the overview loads made on the thread that made it. */
class CountingLibrary final : public TakesLibrary {
public:
    explicit CountingLibrary(std::shared_ptr<TakesLibrary> real) : real_(std::move(real)) {}

    std::vector<Take> list(const std::filesystem::path& folder,
                           const std::optional<std::filesystem::path>& excluding) override {
        return real_->list(folder, excluding);
    }
    TakeOverview loadOverview(const Take& take) override {
        (std::this_thread::get_id() == main_ ? onMain : offMain)++;
        return real_->loadOverview(take);
    }
    TakeOverview computeOverview(const std::filesystem::path& file, std::int64_t slices) override {
        return real_->computeOverview(file, slices);
    }
    std::optional<TakesFolderSetting::Resolved> loadTakesFolder() override {
        return real_->loadTakesFolder();
    }
    void saveTakesFolder(const std::optional<std::filesystem::path>& folder) override {
        real_->saveTakesFolder(folder);
    }
    void release(const TakesFolderSetting::Resolved& folder) override { real_->release(folder); }
    std::optional<TakesFolderSetting::Resolved> chosenMusicInbox() override {
        return real_->chosenMusicInbox();
    }
    void saveMusicInbox(const std::optional<std::filesystem::path>& folder) override {
        real_->saveMusicInbox(folder);
    }

    std::atomic<int> onMain{0};
    std::atomic<int> offMain{0};

private:
    std::shared_ptr<TakesLibrary> real_;
    std::thread::id main_ = std::this_thread::get_id();
};

std::vector<SampleTakes::Plan> plans() {
    std::vector<SampleTakes::Plan> made;
    for (int i = 0; i < takeCount; ++i) {
        SampleTakes::Plan plan;
        plan.start = DateComponents{2025, 1 + i / 28 % 12, 1 + i % 28, 18 + i % 5, i % 60, 0};
        plan.start.year += i / (28 * 12);
        plan.seconds = 60 + i % 7 * 30;
        plan.clips = i % 4 == 0 ? 2 : 0;
        plan.seed = static_cast<std::uint64_t>(i) + 1;
        made.push_back(plan);
    }
    return made;
}

/** Renders the page into `frame`, as a paint of the window would, and gives the time in ms. */
double paintFrame(QWidget& page, QImage& frame) {
    const auto start = Steady::now();
    page.render(&frame);
    return millisecondsSince(start);
}

/** One frame: its wall time and the main thread's processor time, in ms. */
struct Frame {
    double wall = 0;
    double cpu = 0;
};

void printFrames(const char* what, const std::vector<Frame>& frames) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const Frame& frame : frames) {
        wall.push_back(frame.wall);
        cpu.push_back(frame.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const auto at = [](const std::vector<double>& times, double share) {
        return times[static_cast<std::size_t>(share * static_cast<double>(times.size() - 1))];
    };
    const auto late = std::count_if(cpu.begin(), cpu.end(), [](double t) { return t > 1000.0 / 60; });
    std::printf("%s: %zu frames; wall median %.2f ms, 95th %.2f ms; processor median %.2f ms, 95th %.2f ms, "
                "worst %.2f ms, %td over 16.7 ms\n",
                what, frames.size(), at(wall, 0.5), at(wall, 0.95), at(cpu, 0.5), at(cpu, 0.95), cpu.back(),
                late);
}

/** Scrolls to `position`, lets the page catch up and paints a frame. */
Frame scrollFrame(QScrollBar& bar, int position, ManualExecutor& executor, QWidget& page, QImage& image) {
    const auto cpu = bench::Usage::of(RUSAGE_THREAD);
    const auto start = Steady::now();
    bar.setValue(position);
    QApplication::processEvents();
    executor.drain();
    paintFrame(page, image);
    return {millisecondsSince(start), (bench::Usage::of(RUSAGE_THREAD) - cpu).seconds * 1000};
}

} // namespace

int main(int argc, char** argv) {
    const auto scratch = bench::scratchFolder("tolvane-bench-takes");
    setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
    setenv("XDG_MUSIC_DIR", (scratch + "/music").c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    QApplication application(argc, argv);
    AppStyle::apply(application);

    const std::filesystem::path folder = scratch + "/takes";
    SampleTakes::write(plans(), folder, TimeZone::utc());

    test::ModelRig rig;
    auto real = std::make_shared<SystemTakesLibrary>(rig.preferences);
    auto library = std::make_shared<CountingLibrary>(real);
    // The overviews are cached, as after the takes were shown once.
    for (const Take& take : real->list(folder, std::nullopt))
        real->loadOverview(take);

    auto services = rig.services();
    services.takes = library;
    auto background = std::make_shared<ThreadPoolRunner>();
    services.background = background;
    const auto model = AppModel::make(std::move(services), rig.executor, rig.executor);
    model->setTakesFolder(folder);

    std::printf("takes page, %zu takes with cached overviews, 640 x 800; load average %s\n",
                model->takes().size(), bench::loadAverage().c_str());

    QImage frame(640, 800, QImage::Format_ARGB32_Premultiplied);
    const auto openingCpu = bench::Usage::of(RUSAGE_THREAD);
    const auto opening = Steady::now();
    ModelBridge bridge(*model, rig.executor);
    TakesPage page(bridge, rig.desktop, TimeZone::utc());
    page.resize(640, 800);
    page.show();
    QApplication::processEvents();
    paintFrame(page, frame);
    const double shown = millisecondsSince(opening);
    std::printf(
        "opening: %.1f ms (%.1f ms of processor time) from making the page to its first painted frame, "
        "listing the folder included\n",
        shown, (bench::Usage::of(RUSAGE_THREAD) - openingCpu).seconds * 1000);

    const auto listing = Steady::now();
    model->reloadTakes();
    std::printf("listing the folder again (on the main thread, reading each take's header): %.1f ms\n",
                millisecondsSince(listing));

    // The overviews of the first screenful arrive from the pool through the executor.
    const auto loading = Steady::now();
    while (model->overviews().size() < 4 && millisecondsSince(loading) < 10000) {
        rig.executor.drain();
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("first screenful of overviews: %.1f ms until held\n", millisecondsSince(loading));

    QScrollBar* bar = page.scrollArea()->verticalScrollBar();
    std::vector<Frame> down;
    std::vector<Frame> up;
    for (int position = 0; position <= bar->maximum(); position += scrollStep)
        down.push_back(scrollFrame(*bar, position, rig.executor, page, frame));
    while (!model->readingOverviews().empty()) {
        rig.executor.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    rig.executor.drain();
    for (int position = bar->maximum(); position >= 0; position -= scrollStep)
        up.push_back(scrollFrame(*bar, position, rig.executor, page, frame));
    printFrames("scrolling down, overviews arriving", down);
    printFrames("scrolling up, overviews held", up);
    std::printf("overview loads: %d on background threads, %d on the main thread; %zu held\n",
                library->offMain.load(), library->onMain.load(), model->overviews().size());
    return 0;
}
