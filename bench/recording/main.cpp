// Usage: bench-recording [seconds per run, default 60]
// Starts a private PulseAudio daemon (scripts/pulse-test-server) and records its USB mixer
// stand-in, 48 kHz stereo in 32-bit float, three times for the same span: as a take (a source
// capture into a CAF file, as the recorder tool records), with parec at its default buffering
// writing the same float samples to a file, and as a level meter (no file, 10 ms pieces). Prints
// for each the processor time per minute of audio of the recording process and of the sound
// server, and the recorder's wake-ups; for the take also the share of the thread its input
// arrives on (the stream and the capture's own measuring) beside the rest (mostly the file
// writer). Prints figures only; it asserts nothing.

#include "capture/SourceCapture.h"
#include "platform/audio/AudioSystem.h"
#include "support/ManualExecutor.h"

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

namespace {

constexpr double rate = 48000;

struct Usage {
    double seconds = 0;
    long sleeps = 0; ///< voluntary context switches: each one a sleep, and so a later wake-up

    static Usage from(const rusage& usage) {
        const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
    }
    static Usage self() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return from(usage);
    }
    Usage operator-(const Usage& other) const { return {seconds - other.seconds, sleeps - other.sleeps}; }
};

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
    ~Daemon() { std::system((script() + " stop '" + folder.string() + "'").c_str()); }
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
    const Usage before = Usage::self();
    const double serverBefore = processorSecondsOf(daemon.pid);
    const double deliveryBefore = processorSecondsOf(::getpid(), "tolvane-pulse");
    source.capture().start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const CaptureStats stats = source.stop();
    Figures figures;
    figures.recorder = Usage::self() - before;
    figures.server = processorSecondsOf(daemon.pid) - serverBefore;
    figures.seconds = static_cast<double>(stats.frames) / rate;
    figures.delivery = processorSecondsOf(::getpid(), "tolvane-pulse") - deliveryBefore;
    return figures;
}

Figures parecRun(const Daemon& daemon, const std::filesystem::path& file, double seconds) {
    const std::string program = run("command -v parec");
    std::vector<std::string> texts{program, "--device=test_usb_mixer", "--format=float32le", "--rate=48000",
                                   "--channels=2"};
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const double serverBefore = processorSecondsOf(daemon.pid);
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start parec");
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    ::kill(pid, SIGINT);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Figures figures;
    figures.recorder = Usage::from(usage);
    figures.server = processorSecondsOf(daemon.pid) - serverBefore;
    figures.seconds = static_cast<double>(std::filesystem::file_size(file)) / (2 * sizeof(float) * rate);
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    std::string folder = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return 1;
    {
        const Daemon daemon(std::filesystem::path(folder) / "pulse");
        ::setenv("PULSE_SERVER", daemon.address.c_str(), 1);
        AudioSystem::shared(); // connected before anything is measured

        std::printf("recording: the sound server's 48 kHz stereo input, %.0f s per run\n", seconds);
        std::printf("  %-36s %9s  %9s  %10s\n", "processor time per minute of audio", "recorder", "server",
                    "wake-ups/s");
        const Figures take = captureRun(daemon, std::filesystem::path(folder) / "take.caf", seconds);
        print("take into CAF (source capture)", take);
        const double minutes = take.seconds / 60;
        std::printf("    of it receiving and measuring      %7.3f s\n", take.delivery / minutes);
        std::printf("    of it writing the file, and the rest %5.3f s\n",
                    (take.recorder.seconds - take.delivery) / minutes);
        print("parec, default buffering",
              parecRun(daemon, std::filesystem::path(folder) / "parec.raw", seconds));
        print("level meter (10 ms pieces)", captureRun(daemon, std::nullopt, seconds));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
