// Usage: bench-app [SECONDS | --x11 [PAIRS] | --take [SECONDS [PROGRAM]]]
// With SECONDS (the length of each idle span), offscreen: starts the application's shell as the
// program does, with its running services, on a simulated quiet controller (or the machine
// TOLVANE_SIM_AUDIO names) in a scratch home, and prints: the time from the process's start and
// from main() to the first painted main window; the processor time over an idle span with the
// window open and its meter running, then with no window open; and the resident memory.
// With --x11: the program Tolvane itself and an empty Qt window started in turns on an X server,
// PAIRS times each (default 10), timed to their first window (see X11Start.h).
// With --take: the window's processor time during a take beside the ready deck, SECONDS each
// (default 20), of the Tolvane built beside this benchmark or of PROGRAM (see TakeCost.h).
// Without arguments: the offscreen figures with spans of 30 s, in a process of their own, then the
// X11 start, then the take. Prints figures only; it asserts nothing.

#include "model/adapters/RunningServices.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/QtPrompts.h"
#include "ui/shell/ApplicationShell.h"
#include "ui/style/AppStyle.h"

#include "Measure.h"
#include "TakeCost.h"
#include "X11Start.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace tolvane;
using tolvane::bench::Usage;

namespace {

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/** Seconds since this process started, by the kernel's count (clock ticks since boot). */
double sinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 22; ++index)
        fields >> field;
    return clockSeconds(CLOCK_BOOTTIME) - std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void isolate() {
    const auto home = std::filesystem::path(bench::scratchFolder("bench-app"));
    const std::pair<const char*, std::filesystem::path> folders[] = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home / ".config"},
        {"XDG_DATA_HOME", home / ".local/share"},
        {"XDG_CACHE_HOME", home / ".cache"},
        {"XDG_RUNTIME_DIR", home / "runtime"},
    };
    for (const auto& [name, folder] : folders) {
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    if (const char* machine = std::getenv("TOLVANE_SIM_AUDIO"); !machine || !*machine) {
        const auto scenario = home / "machine.json";
        std::ofstream(scenario) << R"({"devices": [{"uid": "usb-ddj", "name": "DDJ-400", "sampleRate": 48000,
            "inputs": [{"channels": 2, "terminal": "line"}]}]})";
        ::setenv("TOLVANE_SIM_AUDIO", scenario.c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

/** Notes the first paint of the widget it watches. */
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            sinceStart = sinceProcessStart();
            sinceMain = clockSeconds(CLOCK_MONOTONIC) - mainEntered;
        }
        return false;
    }
    double mainEntered = 0;
    bool painted = false;
    double sinceStart = 0;
    double sinceMain = 0;
};

/** Processor ticks of each thread of the process, by thread id, with the thread's name. */
std::map<std::string, std::pair<std::string, long>> threadTicks() {
    std::map<std::string, std::pair<std::string, long>> ticks;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long user = 0, system = 0;
        for (int index = 3; index <= 15; ++index) {
            fields >> field;
            if (index == 14)
                user = std::stol(field);
            if (index == 15)
                system = std::stol(field);
        }
        ticks[task.path().filename()] = {text.substr(open + 1, close - open - 1), user + system};
    }
    return ticks;
}

void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

/**
    Prints the processor time over an idle span as a share of one core: the whole process, whose
    figure includes the simulated machine's own threads, and the GUI thread alone, where the
    application's timers, model and painting run.
*/
void printIdle(const char* what, double seconds) {
    const auto process = Usage::of(RUSAGE_SELF);
    const auto gui = Usage::of(RUSAGE_THREAD);
    const auto threadsBefore = threadTicks();
    const double start = clockSeconds(CLOCK_MONOTONIC);
    runFor(seconds);
    const double elapsed = clockSeconds(CLOCK_MONOTONIC) - start;
    std::printf("idle %s over %.0f s: %.2f %% of one core (GUI thread %.2f %%, %ld wake-ups a second)\n",
                what, seconds, (Usage::of(RUSAGE_SELF) - process).seconds / elapsed * 100,
                (Usage::of(RUSAGE_THREAD) - gui).seconds / elapsed * 100,
                static_cast<long>((Usage::of(RUSAGE_THREAD) - gui).sleeps / elapsed));
    for (const auto& [id, named] : threadTicks()) {
        const auto before = threadsBefore.find(id);
        const long ticks = named.second - (before == threadsBefore.end() ? 0 : before->second.second);
        const double spent = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
        if (spent / elapsed >= 0.001)
            std::printf("    thread %s %s: %.2f %%\n", id.c_str(), named.first.c_str(),
                        spent / elapsed * 100);
    }
}

/** Runs this program again with `argument`, its output going where this one's goes. */
void runSelf(const char* argument) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/proc/self/exe", "bench-app", argument, nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

int offscreen(int argc, char** argv, double span) {
    FirstPaint paint;
    paint.mainEntered = clockSeconds(CLOCK_MONOTONIC);
    isolate();
    std::filesystem::create_directories(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Tolvane");
    std::ofstream(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Tolvane/preferences.json")
        << R"({"didSetup": true})";

    QApplication application(argc, argv);
    AppStyle::apply(application);
    QtExecutor executor;
    ApplicationShell shell(
        executor, SystemClock::shared(),
        RunningServices::make(executor, SystemClock::shared(), std::make_shared<QtPrompts>()));
    QWidget* window = shell.windows().open("main");
    window->installEventFilter(&paint);
    QTimer::singleShot(0, &shell, [&shell] { shell.launchCheck(); });
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("first painted main window: %.0f ms after the process started, %.0f ms after main()\n",
                paint.sinceStart * 1000, paint.sinceMain * 1000);

    // The first detection listens for a while before the meter shows the chosen source.
    runFor(3);
    std::printf("source: %s, meter %s\n", shell.model().sourceName().c_str(),
                shell.model().meter() ? "running" : "not running");
    printIdle("with the window and its meter", span);
    std::printf("resident memory with the window: %.1f MB\n", residentKiB() / 1024.0);

    shell.windows().dismiss("main");
    runFor(1);
    std::printf("meter %s once the window is closed\n", shell.model().meter() ? "running" : "closed");
    printIdle("with no window", span);
    std::printf("resident memory without a window: %.1f MB\n", residentKiB() / 1024.0);
    std::printf("load average: %s\n", bench::loadAverage().c_str());
    return 0;
}

/** A program built beside this benchmark. */
std::string besideThis(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--x11")
        return bench::x11Start(argc > 2 ? std::max(std::atoi(argv[2]), 1) : 10);
    if (mode == "--take")
        return bench::takeCost(argc > 2 ? std::max(std::atof(argv[2]), 1.0) : 20,
                               argc > 3 ? argv[3] : besideThis("Tolvane"));
    if (!mode.empty())
        return offscreen(argc, argv, std::atof(argv[1]));
    // The offscreen start counts from its own process's start, so it gets a fresh one.
    runSelf("30");
    std::printf("\n");
    const int started = bench::x11Start(10);
    std::printf("\n");
    return std::max(started, bench::takeCost(20, besideThis("Tolvane")));
}
