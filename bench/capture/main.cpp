// Usage: bench-capture [hours of audio, default 1]
// Pushes 48 kHz stereo in 10 ms callbacks through a started Capture into a CAF file, the whole
// process held to one processor core, and prints the time per hour of audio and the share of it
// spent inside the callback. Prints figures only; it asserts nothing.

#include "capture/Capture.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "support/ManualExecutor.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sched.h>
#include <string>
#include <thread>
#include <time.h>

using namespace tolvane;
using Stopwatch = std::chrono::steady_clock;

namespace {

constexpr double rate = 48000;
constexpr std::size_t callbackFrames = 480;
constexpr std::int64_t bytesPerFrame = 2 * 3;

double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/**
    Plays a device that waits for the disk: the writer's ring holds a few seconds, so the producer
    pauses while more than three seconds of audio is not yet in the file. The file's size tells how
    far the writer has come (with some room for the header).
*/
void waitForTheWriter(const std::filesystem::path& path, std::int64_t delivered) {
    for (;;) {
        std::error_code error;
        const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
        const std::int64_t written = error ? 0 : (bytes - 4096) / bytesPerFrame;
        if (delivered - written < static_cast<std::int64_t>(3 * rate))
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

} // namespace

int main(int argc, char** argv) {
    const double hours = argc > 1 ? std::atof(argv[1]) : 1.0;
    const auto callbacks = static_cast<std::int64_t>(hours * 3600 * rate / callbackFrames);

    // One core for everything, the writer thread included (it inherits the mask).
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    std::string folder = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return 1;
    const std::filesystem::path path = std::filesystem::path(folder) / "take.caf";

    SimAudioSystem sim;
    ScopedAudioSystem scope(sim);
    sim.useRealHostClock(true);
    ManualExecutor executor;
    const AudioObjectID deck =
        sim.addDevice({"bench", "Bench Deck", AudioTransportType::usb, {{2}}, {}, rate, true});
    SimAudioBuffers buffers({2}, callbackFrames);
    for (std::size_t frame = 0; frame < callbackFrames; ++frame)
        buffers.setFrame(frame,
                         0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * frame / rate)));

    Capture capture("bench", std::nullopt, path, TakeFormat::caf, executor);
    const auto begin = Stopwatch::now();
    const double processorBegin = processorSeconds();
    capture.start();
    AudioTimeStamp stamp;
    stamp.sampleTimeValid = true;
    Stopwatch::duration inCallback{};
    for (std::int64_t i = 0; i < callbacks; ++i) {
        if (i % 10 == 0)
            waitForTheWriter(path, i * static_cast<std::int64_t>(callbackFrames));
        const auto before = Stopwatch::now();
        sim.deliver(deck, buffers.list(), stamp);
        inCallback += Stopwatch::now() - before;
        stamp.sampleTime += callbackFrames;
    }
    const CaptureStats stats = capture.stop();
    const double seconds = std::chrono::duration<double>(Stopwatch::now() - begin).count();
    const double processor = processorSeconds() - processorBegin;
    const double callbackSeconds = std::chrono::duration<double>(inCallback).count();
    const double audioHours = static_cast<double>(stats.frames) / rate / 3600;

    std::printf("capture: %.3f h of 48 kHz stereo into CAF on one core\n", audioHours);
    std::printf("  time per hour of audio   %.3f s (%.0f x real time)\n", seconds / audioHours,
                3600 * audioHours / seconds);
    std::printf("  processor time per hour  %.3f s\n", processor / audioHours);
    std::printf("  share in the callback    %.1f %% (%.3f s per hour, %.0f ns per 10 ms callback)\n",
                100 * callbackSeconds / seconds, callbackSeconds / audioHours,
                1e9 * callbackSeconds / static_cast<double>(callbacks));
    std::printf("  frames %lld, in the file %lld, write errors %lld, steady tone %s\n",
                static_cast<long long>(stats.frames), static_cast<long long>(stats.fileFrames.value_or(-1)),
                static_cast<long long>(stats.writeErrors.value_or(0)),
                stats.steadyTone.value_or(false) ? "yes" : "no");
    std::filesystem::remove_all(folder);
    return 0;
}
