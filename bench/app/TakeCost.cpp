/*
 * Measures the processor time the application takes with its deck ready and during a take.
 * takeCost makes a scratch folder; takeCostIn starts a private sound server, a session bus and a
 * music feed into the mixer, and, when DISPLAY is unset, an Xvfb with openbox on it. runSetup then
 * launches the application in a fresh home for each platform, mode and motion setting, samples
 * /proc before and after a span while it is ready, starts a take by URL, samples again, stops the
 * take and ends the application. The servers are scoped objects that end in reverse order before
 * the folder is removed.
 */
#include "TakeCost.h"

#include "Measure.h"
#include "OwnServer.h"

#include <X11/Xlib.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvane::bench {
namespace {

namespace fs = std::filesystem;

void sleepFor(double span) {
    std::this_thread::sleep_for(std::chrono::duration<double>(span));
}

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

/**
    Waits up to `limit` seconds for `done`; whether it came. `done` is not asked again once it said
    yes: reaping a child says so once.
*/
bool waitUntil(double limit, const std::function<bool()>& done) {
    // The deadline is set on the monotonic clock and checked after `done`, so a condition that
    // turns true at the last poll still counts; polls come every 0.1 s.
    const double end = monotonicSeconds() + limit;
    while (!done()) {
        if (monotonicSeconds() >= end)
            return false;
        sleepFor(0.1);
    }
    return true;
}

/** Runs `arguments` with `environment` to its end, at most `limit` seconds; true when it ended with 0. */
bool runToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
              double limit) {
    const pid_t child = spawnQuietly(arguments, environment);
    if (child < 0)
        return false;
    int status = 0;
    // WNOHANG keeps each poll from blocking; once waitpid returns the child it has been reaped,
    // and waitUntil stops calling at the first yes.
    const bool ended = waitUntil(limit, [&] { return ::waitpid(child, &status, WNOHANG) == child; });
    if (!ended) {
        // A program that outlives its limit is killed together with its process group and counts
        // as a failure.
        endGroup(child);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/** The private sound server of scripts/pulse-test-server, for the length of the benchmark. */
class SoundServer {
public:
    explicit SoundServer(fs::path folder) : folder_(std::move(folder)) {
        // popen runs this through the shell; the script path and the folder are each put in single
        // quotes.
        FILE* pipe = ::popen((script() + " start '" + folder_.string() + "'").c_str(), "r");
        std::array<char, 512> line{};
        if (pipe && std::fgets(line.data(), line.size(), pipe))
            address_ = line.data();
        // pclose returns the script's exit status, so the server counts as started only when the
        // script ended with 0 and printed an address line.
        const bool started = pipe && ::pclose(pipe) == 0;
        while (!address_.empty() && address_.back() == '\n')
            address_.pop_back();
        if (!started)
            address_.clear();
    }
    ~SoundServer() {
        // Stops only a server that started, giving the script at most 30 s, and prints the command
        // to run by hand when that fails.
        if (!address_.empty() &&
            !runToEnd({scriptFile(), "stop", folder_.string()}, environmentWithout({}), 30))
            std::printf(
                "the take: the private sound server did not stop (scripts/pulse-test-server stop %s)\n",
                folder_.c_str());
    }
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    /** Empty when the server did not start. */
    const std::string& address() const { return address_; }

private:
    // TOLVANE_SOURCE_DIR is supplied by the build as the source tree's root.
    static std::string scriptFile() { return std::string(TOLVANE_SOURCE_DIR) + "/scripts/pulse-test-server"; }
    static std::string script() { return "'" + scriptFile() + "'"; }

    fs::path folder_;
    std::string address_;
};

/**
    A club track at 124 beats a minute played into the USB mixer's feed by pacat, its levels
    breathing between about -20 and -4 dB with a kick, a bass line and hats: the deck's lights, peak
    and groove move as they do in a set. The samples are made on a thread of the benchmark's, not in
    the measured process.
*/
class MusicFeed {
public:
    explicit MusicFeed(const std::string& server) {
        int fds[2];
        // O_CLOEXEC keeps the write end out of pacat and of any other child, since a stray copy of
        // it would keep pacat from ever seeing end-of-file; the read end still reaches pacat
        // through the dup2 onto standard input.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // PULSE_SERVER is replaced so that pacat plays into the private server and not the
        // desktop's.
        auto environment = environmentWithout({"PULSE_SERVER"});
        environment.push_back("PULSE_SERVER=" + server);
        pacat_ = spawnQuietly({"pacat", "--playback", "--device=test_mixer_feed", "--format=float32le",
                               "--rate=48000", "--channels=2", "--client-name=Music"},
                              environment, -1, fds[0]);
        ::close(fds[0]);
        pipe_ = fds[1];
        // The writer thread starts last, once pacat_ and pipe_ are set.
        writer_ = std::thread([this] { play(); });
    }
    ~MusicFeed() {
        // stop_ ends the writer's loops at their next check; the pipe is closed and the thread
        // joined before pacat's group is killed.
        stop_ = true;
        if (pipe_ >= 0)
            ::close(pipe_);
        if (writer_.joinable())
            writer_.join();
        if (pacat_ > 0)
            endGroup(pacat_);
    }
    MusicFeed(const MusicFeed&) = delete;
    MusicFeed& operator=(const MusicFeed&) = delete;

private:
    void play() {
        constexpr double rate = 48000;
        // 60 / 124 gives about 0.484 s a beat.
        constexpr double beat = 60.0 / 124;
        constexpr double pi = 3.14159265358979;
        // 4800 frames is 0.1 s at 48000 frames a second, interleaved into 9600 floats.
        std::vector<float> block(2 * 4800);
        std::uint32_t noise = 12345;
        for (long long frame = 0; !stop_; frame += 4800) {
            for (std::size_t i = 0; i < block.size() / 2; ++i) {
                const double t = static_cast<double>(frame + static_cast<long long>(i)) / rate;
                const double inBeat = std::fmod(t, beat);
                const double kick =
                    std::sin(2 * pi * (50 + 80 * std::exp(-inBeat * 30)) * inBeat) * std::exp(-inBeat * 8);
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                // noise / 2^31 − 1 maps the 32-bit state onto −1..1; adding half a beat puts the
                // hat between kicks, and its factor of 40 makes it short.
                const double hat =
                    (noise / 2147483648.0 - 1) * std::exp(-std::fmod(t + beat / 2, beat) * 40) * 0.3;
                const double bass = std::sin(2 * pi * 55 * t) * 0.25;
                // Eight bars up, eight bars down: the levels of a mix come and go.
                const double swell = 0.3 + 0.25 * (1 + std::sin(2 * pi * t / (32 * beat)));
                const double sample = swell * (kick + hat + bass);
                block[2 * i] = static_cast<float>(sample);
                // The right channel is 0.9 of the left, so the two channels differ.
                block[2 * i + 1] = static_cast<float>(sample * 0.9);
            }
            const auto* bytes = reinterpret_cast<const char*>(block.data());
            std::size_t left = block.size() * sizeof(float);
            // A partial write advances through the block; EINTR is retried, and an error or zero
            // ends the thread. takeCost ignores SIGPIPE, so a write after pacat has gone fails
            // here rather than killing the benchmark.
            while (left > 0 && !stop_) {
                const ssize_t written = ::write(pipe_, bytes, left);
                if (written < 0 && errno == EINTR)
                    continue;
                if (written <= 0)
                    return;
                bytes += written;
                left -= static_cast<std::size_t>(written);
            }
        }
    }

    pid_t pacat_ = -1;
    int pipe_ = -1;
    std::atomic<bool> stop_ = false;
    std::thread writer_;
};

/** The processor time a process has had, by the kernel's count, with its GUI thread's and its pooled
 * threads'. */
struct Times {
    double process = 0; ///< seconds, all threads, ended ones included
    double gui = 0;     ///< seconds, the main thread
    double pooled = 0;  ///< seconds, Qt's pooled threads alive now
    long guiSleeps = 0; ///< the main thread's voluntary context switches: each one a later wake-up
    double at = 0;      ///< monotonic seconds

    // The command name in /proc/pid/stat is in parentheses and may contain spaces, so the fields
    // are read from just after the last ')'. That text starts at field 3, and fields 14 and 15 are
    // user and system time in clock ticks.
    static std::optional<Times> of(pid_t pid) {
        const fs::path proc = "/proc/" + std::to_string(pid);
        const std::string stat = readText(proc / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            return std::nullopt;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        long user = 0, system = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index == 14)
                user = std::stol(field);
            if (index == 15)
                system = std::stol(field);
        }
        Times times;
        times.at = monotonicSeconds();
        // Ticks are divided by the tick rate: 250 ticks at 100 a second is 2.5 s.
        times.process = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
        std::error_code error;
        // With an error_code, a process that has gone makes the loop run zero times rather than
        // throw.
        for (const auto& task : fs::directory_iterator(proc / "task", error)) {
            std::string name;
            std::getline(std::ifstream(task.path() / "comm"), name);
            long long ran = 0;
            // The first number in schedstat is the thread's time on a processor in nanoseconds.
            std::ifstream(task.path() / "schedstat") >> ran;
            // The main thread's task id equals the process id.
            if (task.path().filename() == std::to_string(pid))
                times.gui = static_cast<double>(ran) / 1e9;
            else if (name.rfind("Thread (pooled)", 0) == 0)
                times.pooled += static_cast<double>(ran) / 1e9;
        }
        std::istringstream status(readText(proc / "task" / std::to_string(pid) / "status"));
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                times.guiSleeps = std::stol(line.substr(24));
        return times;
    }
};

/** Shares of one core over a span. */
struct Span {
    double process = 0;
    double gui = 0;
    double pooled = 0;
    double wakeUps = 0; ///< a second
    double tool = -1;   ///< the recorder tool's share, when one runs

    static Span between(const Times& before, const Times& after) {
        const double elapsed = after.at - before.at;
        // Shares are taken of one core: 0.5 s of processor time over 10 s is 5 %. The pooled share
        // is clamped at 0, since pooled threads that end during the span drop out of the later
        // sum.
        return {(after.process - before.process) / elapsed * 100, (after.gui - before.gui) / elapsed * 100,
                std::max(after.pooled - before.pooled, 0.0) / elapsed * 100,
                static_cast<double>(after.guiSleeps - before.guiSleeps) / elapsed};
    }
};

std::optional<Span> measure(pid_t app, double span, pid_t tool = -1) {
    const auto before = Times::of(app);
    const auto toolBefore = tool > 0 ? Times::of(tool) : std::nullopt;
    sleepFor(span);
    const auto after = Times::of(app);
    if (!before || !after)
        return std::nullopt;
    Span measured = Span::between(*before, *after);
    // The tool's share is filled in only when both of its samples were read, and otherwise stays
    // at −1, which print's caller treats as absent.
    if (const auto toolAfter = tool > 0 ? Times::of(tool) : std::nullopt; toolBefore && toolAfter)
        measured.tool = Span::between(*toolBefore, *toolAfter).process;
    return measured;
}

/** The pid in the recorder's state file, 0 without one. */
pid_t recorderPid(const fs::path& stateFile) {
    const std::string text = readText(stateFile);
    // Finds the quoted key, then the first digit after its five characters, and reads the number
    // that starts there.
    const auto key = text.find("\"pid\"");
    if (key == std::string::npos)
        return 0;
    const auto digits = text.find_first_of("0123456789", key + 5);
    return digits == std::string::npos ? 0 : static_cast<pid_t>(std::atol(text.c_str() + digits));
}

struct Setup {
    const char* platform; ///< "offscreen" or "xcb"
    std::string display;  ///< for xcb
    bool advanced;
    bool motion;
};

void print(const char* what, const Span& span) {
    std::printf("  %-6s %6.2f %%  GUI thread %6.2f %%  %5.0f wake-ups/s  pooled threads %5.2f %%", what,
                span.process, span.gui, span.wakeUps, span.pooled);
}

void runSetup(const Setup& setup, const std::string& program, const std::string& server,
              const std::string& bus, double span) {
    // Each setup runs in a fresh home with its own config, data, cache and runtime folders, so no
    // earlier run's state carries over.
    const fs::path home = scratchFolder("app-take");
    const fs::path runtime = home / "runtime";
    for (const auto& folder : {home / ".config/Tolvane", home / ".local/share", home / ".cache", runtime})
        fs::create_directories(folder);
    // Owner-only access is the mode the XDG base directory rules require of a runtime folder.
    fs::permissions(runtime, fs::perms::owner_all);
    // Preferences written beforehand mark setup as done and allow control by URL, which the record
    // and stop commands below rely on.
    std::ofstream(home / ".config/Tolvane/preferences.json")
        << R"({"didSetup": true, "allowsURLControl": true, "showsMenuBarItem": false, "isAdvanced": )"
        << (setup.advanced ? "true" : "false") << R"(, "deckMotion": )" << (setup.motion ? "true" : "false")
        << "}";
    // Each of these variables is dropped and, where needed, set anew, so the application sees only
    // the benchmark's home, sound server, bus and display.
    auto environment = environmentWithout({"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                           "XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                           "TOLVANE_SIM_AUDIO", "PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS"});
    environment.insert(environment.end(),
                       {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                        "XDG_DATA_HOME=" + (home / ".local/share").string(),
                        "XDG_CACHE_HOME=" + (home / ".cache").string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                        "QT_QPA_PLATFORM=" + std::string(setup.platform), "PULSE_SERVER=" + server,
                        "DBUS_SESSION_BUS_ADDRESS=" + bus});
    if (!setup.display.empty())
        environment.push_back("DISPLAY=" + setup.display);

    std::printf("%s, %s, deck motion %s:\n", setup.platform == std::string("xcb") ? "X11" : "offscreen",
                setup.advanced ? "advanced" : "simple", setup.motion ? "on" : "off");
    std::fflush(stdout);
    const pid_t app = spawnQuietly({program}, environment);
    // The first detection listens for a while before the deck shows the mixer, ready.
    sleepFor(6);
    // Nothing comes back when /proc could not be read before or after, as when the application has
    // already ended.
    const auto ready = measure(app, span);
    if (!ready) {
        std::printf("  the window ended before it was measured\n");
        endGroup(app);
        return;
    }
    print("ready", *ready);
    std::printf("\n");
    std::fflush(stdout);

    const fs::path state = home / ".local/share/Tolvane/recorder.json";
    // The take is started by running the program a second time with the record URL; the recorder's
    // state file appearing shows it began.
    runToEnd({program, "tolvane://record"}, environment, 20);
    if (!waitUntil(20, [&] { return fs::exists(state); })) {
        std::printf("  no take started\n");
    } else {
        // A state file with no pid gives 0, and measure then takes no samples of a tool.
        const pid_t tool = recorderPid(state);
        // The arm has come down and the take's first poll is in.
        sleepFor(2);
        if (const auto take = measure(app, span, tool)) {
            print("take", *take);
            // With a take at 12 % and ready at 4 %, this prints 3.0 times.
            std::printf("  %.1f times ready", take->process / ready->process);
            if (take->tool >= 0)
                std::printf(", recorder tool %.2f %%", take->tool);
            std::printf("\n");
            std::fflush(stdout);
        }
        runToEnd({program, "tolvane://stop"}, environment, 20);
        // If the state file is still there after 20 s, the recorder tool is sent SIGINT directly.
        if (!waitUntil(20, [&] { return !fs::exists(state); }) && tool > 0)
            ::kill(tool, SIGINT);
    }
    ::kill(app, SIGTERM);
    // The application has 5 s after SIGTERM to exit and be reaped before its whole group is
    // killed.
    if (!waitUntil(5, [&] { return ::waitpid(app, nullptr, WNOHANG) == app; }))
        endGroup(app);
    std::error_code error;
    // Removal errors are ignored, so a leftover file does not end the benchmark.
    fs::remove_all(home, error);
}

/**
    Puts the pointer in the screen's corner, as where a DJ's pointer rests in their DJ software:
    Xvfb starts it in the middle of the screen, over the deck, where it would hold its press area
    under the pointer.
*/
void parkPointer(const std::string& display) {
    if (Display* connection = XOpenDisplay(display.c_str())) {
        // With no source window, the pointer moves to 0,0 of the root window, the top-left corner.
        XWarpPointer(connection, None, DefaultRootWindow(connection), 0, 0, 0, 0, 0, 0);
        XCloseDisplay(connection);
    }
}

/** takeCost() with its servers' folder: they end before it goes, since stopping one reads it. */
int takeCostIn(const fs::path& folder, double span, const std::string& program) {
    // Objects end in reverse order of declaration, so the music feed stops before the sound
    // server, and openbox before Xvfb, all before takeCost removes the folder.
    const SoundServer sound(folder / "pulse");
    if (sound.address().empty()) {
        std::printf("the take: no private sound server could start (scripts/pulse-test-server)\n");
        return 1;
    }
    OwnServer bus;
    if (!startSessionBus(bus, folder.string())) {
        std::printf("the take: no session bus: dbus-daemon did not start\n");
        return 1;
    }
    const MusicFeed music(sound.address());

    OwnServer xvfb, windowManager;
    const char* given = std::getenv("DISPLAY");
    std::string display = given != nullptr ? given : "";
    // Xvfb and openbox start only when DISPLAY is unset or empty; a display that is given is used
    // as it is.
    if (display.empty() && startXvfb(xvfb, display)) {
        auto environment = environmentWithout({"DISPLAY"});
        environment.push_back("DISPLAY=" + display);
        windowManager.launch({"openbox"}, environment);
    }
    if (!display.empty())
        parkPointer(display);
    std::printf("the take: %s; %.0f s each with the deck ready and during a take, music playing into the "
                "private sound server's USB mixer; X11 on %s%s; load average %s\n",
                program.c_str(), span, display.empty() ? "no display" : display.c_str(),
                xvfb.printed().empty() ? "" : " (Xvfb and openbox)", loadAverage().c_str());
    // Offscreen runs first; xcb needs a display, and each platform runs four setups, simple and
    // advanced each with motion off and on.
    for (const char* platform : {"offscreen", "xcb"}) {
        if (platform == std::string("xcb") && display.empty()) {
            std::printf("no X server: DISPLAY is not set and Xvfb did not start\n");
            break;
        }
        for (const bool advanced : {false, true})
            for (const bool motion : {false, true})
                runSetup({platform, platform == std::string("xcb") ? display : "", advanced, motion}, program,
                         sound.address(), bus.printed(), span);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    return 0;
}

} // namespace

int takeCost(double span, const std::string& program) {
    // Ignoring SIGPIPE turns a write into a closed pipe, such as the music feed's after pacat
    // ends, into an error return instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // The folder is removed only after takeCostIn returns, when every server that used it has
    // ended.
    const fs::path folder = scratchFolder("app-sound");
    const int result = takeCostIn(folder, span, program);
    std::error_code error;
    fs::remove_all(folder, error);
    return result;
}

} // namespace tolvane::bench
