// Samples per second of the take loudness meter next to libebur128 on the same signal: stereo and
// mono at 48 kHz, fed in 65536-frame chunks as the take scan reads them. Prints figures only.

#include "takes/LoudnessMeter.h"

#include <ebur128.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double rate = 48000;
constexpr double seconds = 120;
// The last call gets a short chunk: 120 s at 48 kHz is 5,760,000 frames, which is 87 full chunks
// (5,701,632 frames) and a last one of 58,368.
constexpr std::size_t chunk = 65536;
// Each measure keeps the fastest of these runs.
constexpr int rounds = 5;

/** Noise under a slow sine with a stretch of digital silence, one list per channel. */
std::vector<std::vector<float>> makeSignal(int channels) {
    const auto frames = static_cast<std::size_t>(rate * seconds);
    // A fixed seed gives every run the same signal, and each channel draws its own noise, so the
    // channels share only the tone.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<std::vector<float>> signal(static_cast<std::size_t>(channels), std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i) {
        // From the midpoint for a twentieth of the take: 288,000 frames, six seconds, of exact
        // zeros.
        const bool silent = i >= frames / 2 && i < frames / 2 + frames / 20;
        const auto tone = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 220 * i / rate));
        for (auto& channel : signal)
            channel[i] = silent ? 0.0f : tone + noise(random);
    }
    return signal;
}

template <typename Work>
double bestSeconds(Work work) {
    // Returns the shortest wall time, so a run slowed by other work on the machine is dropped.
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void compare(int channels) {
    const auto signal = makeSignal(channels);
    const auto frames = signal[0].size();
    // libebur128 takes interleaved frames, so the copy is made once here, outside both timings.
    std::vector<float> interleaved(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved[i * channels + c] = signal[c][i];

    double ours = 0;
    const double oursSeconds = bestSeconds([&] {
        // A fresh meter each round, so every round times a whole scan from empty; `ours` keeps the
        // last round's result, and NaN is printed when the meter gives none.
        auto meter = tolvane::LoudnessMeter::make(channels, rate);
        std::vector<const float*> pointers(static_cast<std::size_t>(channels));
        for (std::size_t at = 0; at < frames; at += chunk) {
            for (int c = 0; c < channels; ++c)
                pointers[c] = signal[c].data() + at;
            meter->feed(pointers.data(), static_cast<std::int64_t>(std::min(chunk, frames - at)));
        }
        ours = meter->integratedLoudness().value_or(NAN);
    });

    double theirs = 0;
    const double theirsSeconds = bestSeconds([&] {
        auto* state =
            ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), EBUR128_MODE_I);
        for (std::size_t at = 0; at < frames; at += chunk)
            ebur128_add_frames_float(state, interleaved.data() + at * channels, std::min(chunk, frames - at));
        ebur128_loudness_global(state, &theirs);
        ebur128_destroy(&state);
    });

    // Counts every channel's samples, so mono and stereo rates compare per sample.
    const double samples = static_cast<double>(frames) * channels;
    std::printf("%d channel%s, %.0f s at %.0f Hz\n", channels, channels == 1 ? "" : "s", seconds, rate);
    std::printf("  LoudnessMeter  %8.1f M samples/s  %.4f LUFS\n", samples / oursSeconds / 1e6, ours);
    std::printf("  libebur128     %8.1f M samples/s  %.4f LUFS\n", samples / theirsSeconds / 1e6, theirs);
    // Above 1 means LoudnessMeter took less time.
    std::printf("  ratio          %8.2f x libebur128\n", theirsSeconds / oursSeconds);
}

} // namespace

int main() {
    compare(2);
    compare(1);
    return 0;
}
