#pragma once

#include <cstdint>

namespace tolvane {

/**
    What one simulated channel carries, as a pure function of the frame index, so a signal has no
    state and costs nothing to evaluate on the real-time thread.

    silence: zeros. tone: a sine of `frequency` Hz at peak `level`. clipping: the tone, except
    that the first `length` seconds of every `every` seconds are a square wave at `peak`
    (1 and above is clipped), as from a mixer driven into the red. music: a track's beat at `tempo`
    beats a minute, a kick falling from 150 to 50 Hz on every beat over a bass line that changes
    note with each beat and ducks under the kick; it peaks within 0.2 dB of `level` once a beat and
    never above it. Unlike a tone, its level swells and falls with the beat and its pitch keeps
    moving, so a listening pass hears music in it rather than a steady tone (DVS timecode).
*/
struct SimSignal {
    enum class Kind { silence, tone, clipping, music };

    Kind kind = Kind::silence;
    double frequency = 1000;
    float level = 0.5f;
    double every = 1.0;
    double length = 0.05;
    float peak = 1.0f;
    double tempo = 124;

    float sample(std::uint64_t frame, double sampleRate) const noexcept;
};

} // namespace tolvane
