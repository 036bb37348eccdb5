// Usage: bench-recording [seconds per run, default 60]
// Starts a private PulseAudio daemon (scripts/pulse-test-server) and records its USB mixer
// stand-in, 48 kHz stereo in 32-bit float, for the same span each: with the recorder tool into a
// CAF take; with parec at its default buffering, writing the same float samples to a file; with a
// source capture into a CAF take in this process, which tells the share of the thread the input
// arrives on (the stream and the capture's own measuring) from the rest (mostly the file writer);
// and as a level meter (no file, 10 ms pieces). Prints for each the processor time per minute of
// audio of the recording process and of the sound server, and the recorder's wake-ups. Prints
// figures only; it asserts nothing.

#include "capture/SourceCapture.h"
#include "platform/audio/AudioSystem.h"
#include "platform/files/TakeFileWriter.h"
#include "recorder/RecorderClient.h"
#include "support/ManualExecutor.h"

#include "Measure.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace tolvane;
using tolvane::bench::Usage;

namespace {

constexpr double rate = 48000;

/**
    Seconds the threads of a process have run, summed from the scheduler's per-thread counts; only
    those with this name when one is given.
*/
double processorSecondsOf(pid_t pid, const std::string& threadName = "") {
    double seconds = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::string name;
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, name);
        std::ifstream schedstat(task.path() / "schedstat");
        long long nanoseconds = 0;
        if ((threadName.empty() || name == threadName) && schedstat >> nanoseconds)
            seconds += static_cast<double>(nanoseconds) / 1e9;
    }
    return seconds;
}

std::string run(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    if (!pipe || ::pclose(pipe) != 0)
        throw std::runtime_error(command + " failed");
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

/** The private daemon, for the length of the benchmark. */
struct Daemon {
    explicit Daemon(std::filesystem::path where) : folder(std::move(where)) {
        address = run(script() + " start '" + folder.string() + "'");
        std::ifstream(folder / "pulse/pid") >> pid;
    }
    ~Daemon() {
        // A daemon that does not stop ends with its folder's removal all the same.
        [[maybe_unused]] const int stopped =
            std::system((script() + " stop '" + folder.string() + "'").c_str());
    }
    static std::string script() {
        return std::string("'") + TOLVANE_SOURCE_DIR + "/scripts/pulse-test-server'";
    }

    std::filesystem::path folder;
    std::string address;
    pid_t pid = 0;
};

struct Figures {
    Usage recorder;
    double server = 0;
    double seconds = 0;  ///< of audio
    double delivery = 0; ///< of the recorder's time, on the thread the sound server's input arrives on
};

void print(const char* what, const Figures& figures) {
    const double minutes = figures.seconds / 60;
    std::printf("  %-36s %7.3f s  %7.3f s  %9.1f\n", what, figures.recorder.seconds / minutes,
                figures.server / minutes, static_cast<double>(figures.recorder.sleeps) / figures.seconds);
}

Figures captureRun(const Daemon& daemon, std::optional<std::filesystem::path> file, double seconds) {
    ManualExecutor executor;
    SourceCapture source(SourceRef::device("test_usb_mixer"), std::nullopt, std::nullopt, file,
                         TakeFormat::caf, executor);
    const Usage before = Usage::of(RUSAGE_SELF);
    const double serverBefore = processorSecondsOf(daemon.pid);
    const double deliveryBefore = processorSecondsOf(::getpid(), "tolvane-pulse");
    source.capture().start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const CaptureStats stats = source.stop();
    Figures figures;
    figures.recorder = Usage::of(RUSAGE_SELF) - before;
    figures.server = processorSecondsOf(daemon.pid) - serverBefore;
    figures.seconds = static_cast<double>(stats.frames) / rate;
    figures.delivery = processorSecondsOf(::getpid(), "tolvane-pulse") - deliveryBefore;
    return figures;
}

/**
    Runs a recording program for `seconds`, ends it with SIGINT as a user would, and gives its
    processor time and the server's. The program's standard output and error go to `output`.
*/
Figures programRun(const Daemon& daemon, std::vector<std::string> arguments,
                   const std::filesystem::path& output, double seconds) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const double serverBefore = processorSecondsOf(daemon.pid);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    ::kill(pid, SIGINT);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Figures figures;
    figures.recorder = Usage::from(usage);
    figures.server = processorSecondsOf(daemon.pid) - serverBefore;
    return figures;
}

Figures toolRun(const Daemon& daemon, const std::filesystem::path& folder, double seconds) {
    const auto tool = RecorderClient::toolURL();
    if (!tool)
        throw std::runtime_error("the recorder tool is not built beside this benchmark");
    const auto take = folder / "tool.caf";
    Figures figures =
        programRun(daemon, {tool->string(), "--device", "test_usb_mixer", "--out", take.string()},
                   folder / "tool.log", seconds);
    figures.seconds = static_cast<double>(TakeFileWriter::frameCount(take).value_or(0)) / rate;
    return figures;
}

Figures parecRun(const Daemon& daemon, const std::filesystem::path& folder, double seconds) {
    const auto file = folder / "parec.raw";
    Figures figures = programRun(daemon,
                                 {run("command -v parec"), "--device=test_usb_mixer", "--format=float32le",
                                  "--rate=48000", "--channels=2"},
                                 file, seconds);
    figures.seconds = static_cast<double>(std::filesystem::file_size(file)) / (2 * sizeof(float) * rate);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    std::string made = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
    if (mkdtemp(made.data()) == nullptr)
        return 1;
    const std::filesystem::path folder = made;
    // The recorder tool keeps its state in the user's folders: these runs use folders of their own.
    for (const char* variable :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        std::filesystem::create_directories(folder / variable);
        ::setenv(variable, (folder / variable).c_str(), 1);
    }
    {
        const Daemon daemon(folder / "pulse");
        ::setenv("PULSE_SERVER", daemon.address.c_str(), 1);
        AudioSystem::shared(); // connected before anything is measured

        std::printf("recording: the sound server's 48 kHz stereo input, %.0f s per run\n", seconds);
        std::printf("  %-36s %9s  %9s  %10s\n", "processor time per minute of audio", "recorder", "server",
                    "wake-ups/s");
        print("recorder tool, take into CAF", toolRun(daemon, folder, seconds));
        print("parec, default buffering", parecRun(daemon, folder, seconds));
        const Figures take = captureRun(daemon, folder / "take.caf", seconds);
        print("source capture, take into CAF", take);
        const double minutes = take.seconds / 60;
        std::printf("    of it receiving and measuring      %7.3f s\n", take.delivery / minutes);
        std::printf("    of it writing the file, and the rest %5.3f s\n",
                    (take.recorder.seconds - take.delivery) / minutes);
        print("level meter (10 ms pieces)", captureRun(daemon, std::nullopt, seconds));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
