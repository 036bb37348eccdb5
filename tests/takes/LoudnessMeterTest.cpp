/*
 * Tests LoudnessMeter and its Framer on synthetic sines and seeded noise. Each result is checked
 * against an expected LUFS value and against libebur128's integrated loudness for the same signal.
 * Helpers build non-interleaved signals, feed them to a meter in chunks through per-channel
 * pointers, and interleave them for the reference library. The cases cover construction limits,
 * step counting, gating, chunk-size independence, very low sample rates and non-finite samples.
 */
#include "takes/LoudnessMeter.h"
#include "takes/Framer.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace tolvane;

namespace {

/** Non-interleaved samples, one list per channel. */
using Signal = std::vector<std::vector<float>>;

// Renders `seconds` of a sine at `rate`, rounding the frame count, and copies the same samples
// into every channel. For example, 5 s at 48 kHz gives 240000 frames per channel.
Signal sine(double frequency, double amplitude, double rate, double seconds, int channels = 1) {
    const auto frames = static_cast<std::size_t>(std::llround(rate * seconds));
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return Signal(static_cast<std::size_t>(channels), samples);
}

// Draws uniform samples in ±0.5, channel after channel, from one generator with a fixed seed, so
// every run and every caller gets the same signal.
Signal noise(double rate, double seconds, int channels, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    Signal signal(static_cast<std::size_t>(channels));
    const auto frames = static_cast<std::size_t>(std::llround(rate * seconds));
    for (auto& channel : signal) {
        channel.resize(frames);
        for (auto& s : channel)
            s = uniform(random);
    }
    return signal;
}

// Extends each channel of `signal` with the matching channel of `more`. Both must have the same
// channel count.
void append(Signal& signal, const Signal& more) {
    for (std::size_t c = 0; c < signal.size(); ++c)
        signal[c].insert(signal[c].end(), more[c].begin(), more[c].end());
}

std::int64_t frameCount(const Signal& signal) {
    return static_cast<std::int64_t>(signal[0].size());
}

/** Feeds the signal in chunks of `chunk` frames. */
LoudnessMeter measure(const Signal& signal, double rate, std::int64_t chunk = 65536) {
    auto meter = LoudnessMeter::make(static_cast<std::int64_t>(signal.size()), rate);
    EXPECT_TRUE(meter);
    std::vector<const float*> pointers(signal.size());
    // Each pass moves the pointers forward by `chunk` frames, and the last pass feeds only what
    // remains. For example, 98400 frames in chunks of 65536 are fed as 65536 and then 32864.
    for (std::int64_t at = 0; at < frameCount(signal); at += chunk) {
        for (std::size_t c = 0; c < signal.size(); ++c)
            pointers[c] = signal[c].data() + at;
        meter->feed(pointers.data(), std::min(chunk, frameCount(signal) - at));
    }
    return *meter;
}

std::optional<double> loudness(const Signal& signal, double rate) {
    return measure(signal, rate).integratedLoudness();
}

// Lays the samples out frame-major (channel index varying fastest), as libebur128 takes them, and
// returns its gated integrated loudness as the value the meter must match.
double reference(const Signal& signal, double rate) {
    const auto channels = signal.size();
    std::vector<float> interleaved(channels * signal[0].size());
    for (std::size_t i = 0; i < signal[0].size(); ++i)
        for (std::size_t c = 0; c < channels; ++c)
            interleaved[i * channels + c] = signal[c][i];
    auto* state =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), EBUR128_MODE_I);
    ebur128_add_frames_float(state, interleaved.data(), signal[0].size());
    double value = 0;
    ebur128_loudness_global(state, &value);
    ebur128_destroy(&state);
    return value;
}

} // namespace

// Framer{441, 400} already holds 400 frames of its 441-frame period, so 41 frames complete it
// (flag true) and the other 59 start the next period and become the new fill. A length of zero or
// less gives no pieces and leaves the fill alone. A 25-frame split of 10-frame periods gives two
// complete pieces and 5 left over.
TEST(Framer, SplitsAtPeriodBoundaries) {
    Framer framer{441, 400};
    const std::vector<Framer::Piece> expected{{0, 41, true}, {41, 59, false}};
    EXPECT_EQ(framer.split(100), expected);
    EXPECT_EQ(framer.fill, 59);

    EXPECT_TRUE(framer.split(0).empty());
    EXPECT_TRUE(framer.split(-5).empty());
    EXPECT_EQ(framer.fill, 59);

    Framer blocks{10, 0};
    const std::vector<Framer::Piece> long_{{0, 10, true}, {10, 10, true}, {20, 5, false}};
    EXPECT_EQ(blocks.split(25), long_);
    EXPECT_EQ(blocks.fill, 5);
}

// The weighting coefficients computed for 48 kHz must match the tabulated values within 1e-11, in
// the table's order.
TEST(LoudnessMeter, KWeightingMatchesTheTabulated48kHzFilter) {
    const auto c = LoudnessMeter::kWeightingCoefficients(48000);
    const double tabulated[10] = {
        1.53512485958697,  -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585, 1, -2, 1,
        -1.99004745483398, 0.99007225036621};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(c[i], tabulated[i], 1e-11) << i;
}

// A meter needs a positive, non-NaN rate and at least one channel. Its step is a tenth of a
// second, which is 4410 frames at 44.1 kHz.
TEST(LoudnessMeter, NoMeterWithoutRateOrChannels) {
    EXPECT_FALSE(LoudnessMeter::make(1, 0));
    EXPECT_FALSE(LoudnessMeter::make(1, -44100));
    EXPECT_FALSE(LoudnessMeter::make(1, std::nan("")));
    EXPECT_FALSE(LoudnessMeter::make(0, 48000));
    const auto meter = LoudnessMeter::make(2, 44100);
    ASSERT_TRUE(meter);
    EXPECT_EQ(meter->stepFrames(), 4410);
    EXPECT_EQ(meter->channels(), 2);
}

// A full-scale mono sine reads -3.01 LUFS, and the same sine on two channels sums to 0.0. At -20
// dBFS (amplitude 0.1), the 997 Hz tone reads -23.01 at both rates.
TEST(LoudnessMeter, KnownSignals) {
    struct Case {
        const char* name;
        Signal signal;
        double rate;
        double lufs;
    };
    const Case cases[] = {
        {"full-scale 1 kHz, mono", sine(1000, 1, 48000, 5), 48000, -3.01},
        {"full-scale 1 kHz, stereo", sine(1000, 1, 48000, 5, 2), 48000, 0.0},
        {"997 Hz at -20 dBFS", sine(997, 0.1, 48000, 5), 48000, -23.01},
        {"997 Hz at -20 dBFS, 44.1 kHz", sine(997, 0.1, 44100, 5), 44100, -23.01},
    };
    for (const auto& c : cases) {
        const auto lufs = loudness(c.signal, c.rate);
        ASSERT_TRUE(lufs) << c.name;
        EXPECT_NEAR(*lufs, c.lufs, 0.01) << c.name;
        EXPECT_NEAR(*lufs, reference(c.signal, c.rate), 0.001) << c.name;
    }
}

TEST(LoudnessMeter, AgreesWithLibebur128OnNoise) {
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0})
        for (const int channels : {1, 2, 3}) {
            const auto signal = noise(rate, 3.3, channels);
            const auto lufs = loudness(signal, rate);
            ASSERT_TRUE(lufs);
            EXPECT_NEAR(*lufs, reference(signal, rate), 0.001) << rate << " Hz, " << channels << " channels";
        }
}

// When no block passes the gates, integratedLoudness returns no value rather than a floor.
TEST(LoudnessMeter, GatesSilenceAndQuietPassages) {
    EXPECT_FALSE(loudness(Signal(2, std::vector<float>(48000 * 3)), 48000)) << "digital silence";
    EXPECT_FALSE(loudness(sine(1000, 0.0002, 48000, 3), 48000)) << "below -70 LUFS";

    // 20 s of a tone with 20 s of the same tone 30 dB lower: the relative gate drops the quiet half.
    auto loudThenQuiet = sine(1000, 0.5, 48000, 20);
    append(loudThenQuiet, sine(1000, 0.5 * std::pow(10, -30.0 / 20), 48000, 20));
    const auto loudOnly = loudness(sine(1000, 0.5, 48000, 20), 48000);
    const auto both = loudness(loudThenQuiet, 48000);
    ASSERT_TRUE(loudOnly && both);
    EXPECT_NEAR(*both, *loudOnly, 0.05);
    EXPECT_NEAR(*both, reference(loudThenQuiet, 48000), 0.01);
}

// Steps are 4800 frames at 48 kHz. One frame short of four steps leaves three complete steps and
// no loudness, while exactly four steps are enough.
TEST(LoudnessMeter, NeedsFourCompleteSteps) {
    const auto tone = sine(1000, 0.5, 48000, 1);
    const auto upTo = [&](std::int64_t frames) {
        Signal part{std::vector<float>(tone[0].begin(), tone[0].begin() + frames)};
        return measure(part, 48000);
    };
    const auto threeAndMore = upTo(3 * 4800 + 4799);
    EXPECT_EQ(threeAndMore.steps().size(), 3u);
    EXPECT_FALSE(threeAndMore.integratedLoudness());
    const auto four = upTo(4 * 4800);
    EXPECT_EQ(four.steps().size(), 4u);
    EXPECT_TRUE(four.integratedLoudness());
}

// 2.05 s at 48 kHz is 98400 frames: 20 whole steps of 4800 and 2400 frames left over. Chunks of 1
// frame, of one frame under a step, and of 65536 frames must all give the same steps to a relative
// 1e-12.
TEST(LoudnessMeter, ChunkSizesDoNotChangeTheSteps) {
    const auto signal = noise(48000, 2.05, 3);
    const auto whole = measure(signal, 48000, frameCount(signal));
    ASSERT_EQ(whole.steps().size(), 20u);
    for (const std::int64_t chunk : {1, 4799, 65536}) {
        const auto chunked = measure(signal, 48000, chunk);
        ASSERT_EQ(chunked.steps().size(), whole.steps().size()) << chunk;
        for (std::size_t s = 0; s < whole.steps().size(); ++s)
            EXPECT_NEAR(chunked.steps()[s], whole.steps()[s], whole.steps()[s] * 1e-12) << chunk;
    }
}

// At 1 kHz and 3 kHz the meter still produces finite steps, but measures() is false and there is
// no loudness. At 4 kHz it measures.
TEST(LoudnessMeter, RatesTooLowToWeightReportNoLoudness) {
    for (const double rate : {1000.0, 3000.0}) {
        const auto meter = measure(sine(100, 0.9, rate, 5), rate);
        EXPECT_FALSE(meter.measures()) << rate;
        EXPECT_FALSE(meter.integratedLoudness()) << rate;
        for (const double step : meter.steps())
            EXPECT_TRUE(std::isfinite(step)) << rate;
    }
    const auto meter = measure(sine(100, 0.9, 4000, 5), 4000);
    EXPECT_TRUE(meter.measures());
    const auto lufs = meter.integratedLoudness();
    ASSERT_TRUE(lufs);
    EXPECT_TRUE(std::isfinite(*lufs));
}

// A non-finite sample makes only the step that holds it non-finite. Frame 24000, for example, is
// the first frame of the sixth step. Integrated loudness still matches the clean signal within
// 0.01, so the spoiled step is left out. Chunks of 4096 frames put step edges inside chunks.
TEST(LoudnessMeter, ASampleThatIsNotANumberSpoilsOnlyItsOwnStep) {
    const auto clean = sine(1000, 1, 48000, 3, 3);
    const auto expected = loudness(clean, 48000);
    ASSERT_TRUE(expected);
    const struct {
        std::size_t channel;
        std::size_t frame;
        float value;
    } cases[] = {
        {0, 0, NAN},
        {2, 0, INFINITY},
        {1, 4799, INFINITY}, // the last frame of the first step
        {2, 24000, -INFINITY},
    };
    for (const auto& c : cases) {
        auto signal = clean;
        signal[c.channel][c.frame] = c.value;
        const auto meter = measure(signal, 48000, 4096);
        const auto finite = std::count_if(meter.steps().begin(), meter.steps().end(),
                                          [](double step) { return std::isfinite(step); });
        EXPECT_EQ(finite, static_cast<std::ptrdiff_t>(meter.steps().size()) - 1)
            << c.channel << " " << c.frame;
        const auto lufs = meter.integratedLoudness();
        ASSERT_TRUE(lufs) << c.channel << " " << c.frame;
        EXPECT_NEAR(*lufs, *expected, 0.01) << c.channel << " " << c.frame;
    }
}
