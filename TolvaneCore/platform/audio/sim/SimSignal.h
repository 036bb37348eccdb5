#pragma once

#include <cstdint>

namespace tolvane {

/**
    What one simulated channel carries, as a pure function of the frame index, so a signal has no
    state and costs nothing to evaluate on the real-time thread.

    silence: zeros. tone: a sine of `frequency` Hz at peak `level`. clipping: the tone, except
    that the first `length` seconds of every `every` seconds are a square wave at `peak`
    (1 and above is clipped), as from a mixer driven into the red.
*/
struct SimSignal {
    enum class Kind { silence, tone, clipping };

    Kind kind = Kind::silence;
    double frequency = 1000;
    float level = 0.5f;
    double every = 1.0;
    double length = 0.05;
    float peak = 1.0f;

    float sample(std::uint64_t frame, double sampleRate) const noexcept;
};

} // namespace tolvane
