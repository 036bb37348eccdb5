#include "platform/audio/sim/SimSignal.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

constexpr double twoPi = 2 * std::numbers::pi;
// The kick dies away and its pitch falls; the bass comes back after it. With the bass at half the
// kick's weight and ducking more slowly than the kick decays, the two together never pass 1.
constexpr double kickDecay = 0.09;
constexpr double kickSweep = 0.03;
constexpr double bassDuck = 0.06;
constexpr double bassWeight = 0.5;
/** A, C, D and G, one a beat. */
constexpr std::array<double, 4> bassNotes{55.0, 65.41, 73.42, 49.0};

double tone(double seconds, double frequency) {
    // Only the phase within one cycle matters; reducing first keeps long runs exact.
    return std::sin(twoPi * std::fmod(seconds * frequency, 1.0));
}

double music(double seconds, double tempo) {
    const double beat = 60 / tempo;
    const double index = std::floor(seconds / beat);
    const double u = seconds - index * beat;
    const double kickCycles = 50 * u + 100 * kickSweep * (1 - std::exp(-u / kickSweep));
    const double kick = std::exp(-u / kickDecay) * std::sin(twoPi * kickCycles);
    const double note = bassNotes[static_cast<std::size_t>(std::fmod(index, double(bassNotes.size())))];
    const double bass = (1 - std::exp(-u / bassDuck)) * tone(u, note);
    return kick + bassWeight * bass;
}

} // namespace

float SimSignal::sample(std::uint64_t frame, double sampleRate) const noexcept {
    if (kind == Kind::silence || !(sampleRate > 0))
        return 0.0f;
    const double seconds = double(frame) / sampleRate;
    if (kind == Kind::music)
        return tempo > 0 ? level * static_cast<float>(music(seconds, tempo)) : 0.0f;
    const double wave = tone(seconds, frequency);
    if (kind == Kind::clipping && every > 0 && std::fmod(seconds, every) < length)
        return wave >= 0 ? peak : -peak;
    return level * static_cast<float>(wave);
}

} // namespace tolvane
