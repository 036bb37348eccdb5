// Usage: bench-capture [hours of audio, default 1]
//        bench-capture --real-time [seconds of audio, default 60]
// Pushes 48 kHz stereo in 10 ms callbacks through a started Capture into a CAF file. The first
// form goes as fast as it can, the whole process held to one processor core, and prints the time
// per hour of audio and the share of it spent inside the callback. The second delivers the
// callbacks at the pace of a real device and prints the processor time the capture costs per
// minute of audio, for the whole process and for the threads beside the callback's own (the
// writer). Prints figures only; it asserts nothing.

#include "capture/Capture.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "support/ManualExecutor.h"

#include "Measure.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <time.h>

using namespace tolvane;
using tolvane::bench::Usage;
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

/** A stereo deck with one 10 ms callback of a 1 kHz tone, and a capture of it into a CAF file. */
struct Rig {
    Rig() {
        sim.useRealHostClock(true);
        deck = sim.addDevice({"bench", "Bench Deck", AudioTransportType::usb, {{2}}, {}, rate, true});
        for (std::size_t frame = 0; frame < callbackFrames; ++frame)
            buffers.setFrame(frame,
                             0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * frame / rate)));
        stamp.sampleTimeValid = true;
    }

    void deliver() {
        sim.deliver(deck, buffers.list(), stamp);
        stamp.sampleTime += callbackFrames;
    }

    SimAudioSystem sim;
    ScopedAudioSystem scope{sim};
    ManualExecutor executor;
    AudioObjectID deck = noAudioObject;
    SimAudioBuffers buffers{{2}, callbackFrames};
    AudioTimeStamp stamp;
};

void printFile(const CaptureStats& stats) {
    std::printf("  frames %lld, in the file %lld, write errors %lld, steady tone %s\n",
                static_cast<long long>(stats.frames), static_cast<long long>(stats.fileFrames.value_or(-1)),
                static_cast<long long>(stats.writeErrors.value_or(0)),
                stats.steadyTone.value_or(false) ? "yes" : "no");
}

void asFastAsPossible(const std::filesystem::path& path, double hours) {
    const auto callbacks = static_cast<std::int64_t>(hours * 3600 * rate / callbackFrames);

    // One core for everything, the writer thread included (it inherits the mask).
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    Rig rig;
    Capture capture("bench", std::nullopt, path, TakeFormat::caf, rig.executor);
    const auto begin = Stopwatch::now();
    const double processorBegin = processorSeconds();
    capture.start();
    Stopwatch::duration inCallback{};
    for (std::int64_t i = 0; i < callbacks; ++i) {
        if (i % 10 == 0)
            waitForTheWriter(path, i * static_cast<std::int64_t>(callbackFrames));
        const auto before = Stopwatch::now();
        rig.deliver();
        inCallback += Stopwatch::now() - before;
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
    printFile(stats);
}

void realTime(const std::filesystem::path& path, double seconds) {
    const auto callbacks = static_cast<std::int64_t>(seconds * rate / callbackFrames);
    const auto period = std::chrono::microseconds(static_cast<long>(1e6 * callbackFrames / rate));

    Rig rig;
    Capture capture("bench", std::nullopt, path, TakeFormat::caf, rig.executor);
    const Usage processBegin = Usage::of(RUSAGE_SELF);
    const Usage callerBegin = Usage::of(RUSAGE_THREAD);
    capture.start();
    auto due = Stopwatch::now();
    for (std::int64_t i = 0; i < callbacks; ++i) {
        rig.deliver();
        due += period;
        std::this_thread::sleep_until(due);
    }
    const CaptureStats stats = capture.stop();
    // Once stop() has joined the writer, the process's figures hold all of the writer's.
    const Usage process = Usage::of(RUSAGE_SELF) - processBegin;
    const Usage caller = Usage::of(RUSAGE_THREAD) - callerBegin;
    const Usage writer = process - caller;
    const double minutes = static_cast<double>(stats.frames) / rate / 60;

    std::printf("capture: %.1f s of 48 kHz stereo into CAF at the pace of a device (10 ms callbacks)\n",
                60 * minutes);
    std::printf("  processor time per minute of audio  %.3f s (process)\n", process.seconds / minutes);
    std::printf("    of it the writer thread            %.3f s\n", writer.seconds / minutes);
    std::printf("    of it the device thread and pacing %.3f s\n", caller.seconds / minutes);
    std::printf("  writer wake-ups per second           %.1f\n",
                static_cast<double>(writer.sleeps) / (60 * minutes));
    printFile(stats);
}

} // namespace

int main(int argc, char** argv) {
    const bool paced = argc > 1 && std::strcmp(argv[1], "--real-time") == 0;
    const char* amount = argc > (paced ? 2 : 1) ? argv[paced ? 2 : 1] : nullptr;

    std::string folder = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
        return 1;
    const std::filesystem::path path = std::filesystem::path(folder) / "take.caf";
    if (paced)
        realTime(path, amount ? std::atof(amount) : 60.0);
    else
        asFastAsPossible(path, amount ? std::atof(amount) : 1.0);
    std::filesystem::remove_all(folder);
    return 0;
}
