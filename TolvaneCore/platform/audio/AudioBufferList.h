#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane {

/** One delivered stream: `channels` interleaved 32-bit float samples per frame. */
struct AudioBuffer {
    std::uint32_t channels = 0;
    std::uint32_t byteSize = 0; ///< bytes at `data`; frames = byteSize / (channels × 4)
    const float* data = nullptr;
};

/**
    The buffers of one I/O callback, one per stream of the device, in stream order. The capacity
    is fixed so that building and passing a list never allocates on the real-time thread; a
    delivery may hold fewer buffers than the device has streams, or buffers without data.
*/
struct AudioBufferList {
    static constexpr std::size_t capacity = 16;

    std::uint32_t count = 0;
    AudioBuffer buffers[capacity];
};

/** When a callback's first frame was captured. Only the fields marked valid mean anything. */
struct AudioTimeStamp {
    double sampleTime = 0;      ///< frames on the device's sample clock
    std::uint64_t hostTime = 0; ///< host clock (see AudioSystem::hostTime)
    bool sampleTimeValid = false;
    bool hostTimeValid = false;
};

/**
    An I/O procedure: called on the device's real-time thread with the input of one period. It
    must not allocate, lock, log or block, and must not call back into the audio layer except
    AudioSystem::hostTime().
*/
using AudioIOProc = void (*)(void* context, const AudioBufferList& input, const AudioTimeStamp& inputTime);

/**
    How soon an I/O procedure needs its input once it was captured. A level meter shows 30
    readings a second and wants it in pieces of about 10 ms; a recorder can take pieces of a good
    part of a second, which costs the machine far fewer wake-ups and leaves the sound server more
    room under load. A backend that delivers in fixed periods may ignore it.
*/
enum class AudioLatency { low, relaxed };

/** Names one I/O procedure of a device; never 0. */
using AudioIOProcID = std::uint32_t;

} // namespace tolvane
