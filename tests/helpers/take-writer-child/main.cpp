// Usage: tolvane-take-writer-child <file> caf|wav
// Writes stereo 48 kHz frames of a known pattern at real-time pace, 10 ms at a time, and prints
// the number of frames handed to the writer after each step, until it is killed (or a minute passes).

#include "fixtures/TakePattern.h"
#include "platform/files/TakeFileWriter.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace tolvane::test::takePattern;
constexpr int step = rate / 100;

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const auto format = tolvane::takeFormatFromString(argv[2]);
    if (!format)
        return 2;
    tolvane::TakeFileWriter writer(argv[1], *format, channels, rate, step);
    std::vector<float> chunk(step * channels);
    long frames = 0;
    auto due = std::chrono::steady_clock::now();
    for (int steps = 0; steps < 6000; ++steps) {
        for (int k = 0; k < step; ++k)
            for (int c = 0; c < channels; ++c)
                chunk[k * channels + c] = sample(frames + k, c);
        if (!writer.write(chunk.data(), step))
            return 1;
        frames += step;
        std::printf("%ld\n", frames);
        std::fflush(stdout);
        due += std::chrono::milliseconds(10);
        std::this_thread::sleep_until(due);
    }
    return 0;
}
