/*
 * Times how long each of two programs takes to go from being spawned to its first top-level window
 * mapped on the X screen, and then to the first drawing into that window. Screen subscribes to the
 * root window's structure events and gives every new top-level window a Damage object when the
 * extension is present. It matches the first map to the spawned child by _NET_WM_PID and takes the
 * first damage event on that window as the first drawing. It then stops the child to read its
 * memory and libraries and calls endGroup. x11Start prepares the display, bus and environment,
 * runs one unrecorded warm-up pair and then the measured pairs in turns, and prints medians and
 * the per-pair ratio.
 */
#include "X11Start.h"

#include "Measure.h"
#include "OwnServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/damagewire.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace tolvane::bench {
namespace {

namespace fs = std::filesystem;

/**
    The X server's Damage extension, through libXdamage loaded here: it tells when a client draws
    into a window, the moment a window shows more than its frame. Absent, only mapping is timed.
*/
struct Damage {
    using QueryExtension = int (*)(Display*, int*, int*);
    using Create = XID (*)(Display*, Drawable, int);

    // Used only when available() is true, which requires this pointer to be non-null, so no null
    // call is made.
    Create create = nullptr;
    int eventBase = -1;

    // The library is left open because create points into it for the rest of the run. A missing
    // library, either missing symbol, or a server without the extension leaves eventBase at -1.
    explicit Damage(Display* display) {
        void* library = ::dlopen("libXdamage.so.1", RTLD_NOW);
        if (library == nullptr)
            return;
        const auto query = reinterpret_cast<QueryExtension>(::dlsym(library, "XDamageQueryExtension"));
        create = reinterpret_cast<Create>(::dlsym(library, "XDamageCreate"));
        int errorBase = 0;
        if (query == nullptr || create == nullptr || !query(display, &eventBase, &errorBase))
            eventBase = -1;
    }
    bool available() const { return eventBase >= 0; }
    bool isNotify(const XEvent& event) const {
        // Extension events are numbered from the base the server assigned, so the notify type is
        // eventBase plus XDamageNotify's offset.
        return available() && event.type == eventBase + XDamageNotify;
    }
};

/** One run of a program to its first window. */
struct Run {
    double mapped = 0; ///< seconds from the start to the first window mapped
    double drawn = 0;  ///< to the first drawing into it
    double residentMB = 0;
    int libraries = 0;
};

// A line such as "VmRSS:   81920 kB" yields 81920: stol skips the spaces after the six-character
// prefix and stops at " kB". It returns 0 when the line is absent.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

/** The shared objects mapped into the process, the dynamic loader and Qt's plugins included. */
int sharedLibraries(pid_t pid) {
    // Each distinct path is counted once, although a library maps several segments. Anonymous,
    // [heap] and [stack] lines have no '/' and are skipped.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const auto path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            files.insert(line.substr(path));
    }
    return static_cast<int>(files.size());
}

class Screen {
public:
    explicit Screen(Display* display)
        : display_(display), root_(DefaultRootWindow(display)), damage_(display),
          pidAtom_(XInternAtom(display, "_NET_WM_PID", False)) {
        // Watching the root's substructure delivers CreateNotify and MapNotify for top-level
        // windows. The sync makes the selection take effect before any child starts.
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }

    bool seesDrawing() const { return damage_.available(); }

    /** Starts the program and waits for its first window; nothing when none came within a minute. */
    std::optional<Run> run(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
        // Discards events left from the previous run, so that its windows cannot be taken for this
        // one's.
        drain();
        // The clock starts before the spawn, so both times include creating the process.
        const double start = monotonicSeconds();
        const pid_t child = spawnQuietly(arguments, environment);
        if (child < 0)
            return std::nullopt;
        Run run;
        Window shown = 0;
        bool done = false;
        // When nothing is queued, it waits on the connection's descriptor for at most 100 ms so
        // that the 60-second limit is still checked.
        while (!done && monotonicSeconds() - start < 60) {
            if (XPending(display_) == 0) {
                pollfd wait{ConnectionNumber(display_), POLLIN, 0};
                ::poll(&wait, 1, 100);
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            const double at = monotonicSeconds() - start;
            // Only windows whose parent is the root get a Damage object. Raw rectangles report
            // every drawing, including the first.
            if (event.type == CreateNotify && event.xcreatewindow.parent == root_ && damage_.available()) {
                // Watched from its creation: the first drawing may follow the mapping at once.
                damage_.create(display_, event.xcreatewindow.window, XDamageReportRawRectangles);
            } else if (event.type == MapNotify && event.xmap.event == root_ && shown == 0 &&
                       pidOf(event.xmap.window) == child) {
                // Only the first root-level map whose _NET_WM_PID equals the child is taken.
                // Windows of other processes, and windows without the property (pidOf gives -1),
                // are ignored. Without Damage, the mapping ends the run.
                shown = event.xmap.window;
                run.mapped = at;
                done = !damage_.available();
            } else if (damage_.isNotify(event) && shown != 0 && event.xany.window == shown) {
                // The first damage notify on the shown window is taken as its first drawing.
                run.drawn = at;
                done = true;
            }
        }
        // The child is stopped first, so that its memory and library count are read as they were
        // at the drawing. When done is false, the minute ran out and nothing is read.
        if (done) {
            ::kill(child, SIGSTOP);
            if (!damage_.available())
                run.drawn = run.mapped;
            // KiB to MB, for example 81920 KiB gives 80.0 MB.
            run.residentMB = static_cast<double>(residentKiB(child)) / 1024.0;
            run.libraries = sharedLibraries(child);
        }
        // Reached whether or not a window came, so a child that timed out is handed to endGroup
        // too.
        endGroup(child);
        return done ? std::optional(run) : std::nullopt;
    }

private:
    void drain() {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // _NET_WM_PID is read as a single 32-bit CARDINAL. Xlib hands back format-32 items as long,
    // hence the long read. It returns -1 when the property is absent or has another shape, and it
    // frees the data whenever Xlib returned some.
    long pidOf(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr && format == 32 && count == 1)
            pid = *reinterpret_cast<long*>(data);
        if (data != nullptr)
            XFree(data);
        return pid;
    }

    Display* display_;
    Window root_;
    Damage damage_;
    Atom pidAtom_;
};

// It takes the vector by value and sorts the copy. An empty input gives 0. An even count averages
// the middle two, for example {3,1,4,2} sorts to 1,2,3,4 and gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/**
    The environment of both programs: a scratch `home` with a settled setup, a quiet controller, Qt's
    X11 platform on `display`, the session bus at `bus`.
*/
std::vector<std::string> environmentFor(const fs::path& home, const std::string& display,
                                        const std::string& bus) {
    // The runtime folder is made owner-only, as XDG_RUNTIME_DIR is expected to be. The preferences
    // mark setup as done, and machine.json describes the simulated controller.
    const fs::path runtime = home / "runtime";
    for (const auto& folder : {home / ".config/Tolvane", home / ".local/share", home / ".cache", runtime})
        fs::create_directories(folder);
    fs::permissions(runtime, fs::perms::owner_all);
    std::ofstream(home / ".config/Tolvane/preferences.json") << R"({"didSetup": true})";
    std::ofstream(home / "machine.json") << R"({"devices": [{"uid": "usb-ddj", "name": "DDJ-400",
        "sampleRate": 48000, "inputs": [{"channels": 2, "terminal": "line"}]}]})";

    // A non-empty TOLVANE_SIM_AUDIO from the caller is kept; otherwise the scenario written above
    // is used.
    const char* machine = std::getenv("TOLVANE_SIM_AUDIO");
    std::vector<std::string> environment = environmentWithout(
        {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "DISPLAY",
         "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TOLVANE_SIM_AUDIO", "DBUS_SESSION_BUS_ADDRESS"});
    environment.insert(environment.end(),
                       {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                        "XDG_DATA_HOME=" + (home / ".local/share").string(),
                        "XDG_CACHE_HOME=" + (home / ".cache").string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                        "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "DBUS_SESSION_BUS_ADDRESS=" + bus,
                        "TOLVANE_SIM_AUDIO=" +
                            (machine && *machine ? std::string(machine) : (home / "machine.json").string())});
    return environment;
}

// runs holds only the measured pairs, never the warm-up, so index i in both programs is the same
// pair.
struct Program {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<Run> runs;
};

} // namespace

int x11Start(int pairs) {
    const fs::path home = scratchFolder("app-x11");
    OwnServer xvfb;
    const char* given = std::getenv("DISPLAY");
    std::string display = given != nullptr ? given : "";
    // An Xvfb of its own is started only when DISPLAY is unset or empty, and startXvfb fills in
    // display.
    if (display.empty() && !startXvfb(xvfb, display)) {
        std::printf("no X server: DISPLAY is not set and Xvfb did not start (scripts/deps installs it)\n");
        return 1;
    }
    OwnServer dbus;
    const char* givenBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string bus = givenBus != nullptr ? givenBus : "";
    // A private bus is started only when none is given, and its address is whatever the server
    // printed.
    if (bus.empty()) {
        if (!startSessionBus(dbus, home.string())) {
            std::printf(
                "no session bus: DBUS_SESSION_BUS_ADDRESS is not set and dbus-daemon did not start\n");
            return 1;
        }
        bus = dbus.printed();
    }
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        std::printf("cannot open the X display %s\n", display.c_str());
        return 1;
    }
    Screen screen(connection);
    const auto environment = environmentFor(home, display, bus);
    // Both programs are looked up in the folder of this executable.
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    Program programs[] = {{"empty window", {(here / "bench-app-window").string()}, {}},
                          {"Tolvane", {(here / "Tolvane").string()}, {}}};

    // "(Xvfb)" and "a private" appear only when this process started those servers, judged by
    // their printed output.
    std::printf("X11 start on %s%s with %s session bus, %d pairs in turns after a warm-up; load average %s\n",
                display.c_str(), xvfb.printed().empty() ? "" : " (Xvfb)",
                dbus.printed().empty() ? "the given" : "a private", pairs, loadAverage().c_str());
    if (!screen.seesDrawing())
        std::printf(
            "  (the X server offers no Damage extension: the first drawing is timed as the mapping)\n");
    // Pair -1 is the warm-up: it is printed but not stored, and the label shows pair+1.
    for (int pair = -1; pair < pairs; ++pair) {
        std::printf(pair < 0 ? "  warm-up " : "  pair %2d", pair + 1);
        for (auto& program : programs) {
            const auto run = screen.run(program.arguments, environment);
            // The first program without a window ends the whole measurement with status 1.
            if (!run) {
                std::printf("\n%s showed no window within a minute\n", program.name);
                XCloseDisplay(connection);
                return 1;
            }
            std::printf("  %s %4.0f ms (mapped %4.0f), %5.1f MB, %3d libraries", program.name,
                        run->drawn * 1000, run->mapped * 1000, run->residentMB, run->libraries);
            if (pair >= 0)
                program.runs.push_back(*run);
        }
        std::printf("\n");
    }
    XCloseDisplay(connection);

    // Gives the median of one field over a program's recorded runs.
    auto figures = [](const Program& program, auto field) {
        std::vector<double> values;
        for (const auto& run : program.runs)
            values.push_back(field(run));
        return median(values);
    };
    std::vector<double> ratios;
    // The ratio is taken within each pair, for example 300 ms against 100 ms gives 3.0, and the
    // median is taken afterwards. This way each ratio compares runs made under the same load.
    for (int i = 0; i < pairs; ++i)
        ratios.push_back(programs[1].runs[i].drawn / programs[0].runs[i].drawn);
    for (const auto& program : programs)
        std::printf(
            "%-12s median of %d: first drawn window %.0f ms (mapped %.0f ms), resident memory %.1f MB, "
            "%.0f shared libraries\n",
            program.name, pairs, figures(program, [](const Run& r) { return r.drawn; }) * 1000,
            figures(program, [](const Run& r) { return r.mapped; }) * 1000,
            figures(program, [](const Run& r) { return r.residentMB; }),
            figures(program, [](const Run& r) { return static_cast<double>(r.libraries); }));
    std::printf("X11 start ratio, Tolvane to the empty window: %.2fx (median of the pairs' ratios)\n",
                median(ratios));
    std::printf("Tolvane's resident memory at its first drawn window: %.1f MB\n",
                figures(programs[1], [](const Run& r) { return r.residentMB; }));
    std::printf("load average after: %s\n", loadAverage().c_str());
    return 0;
}

} // namespace tolvane::bench
