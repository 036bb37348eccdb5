#pragma once

#include "platform/audio/AudioBufferList.h"
#include "platform/audio/AudioIOProcs.h"
#include "platform/audio/AudioObject.h"
#include "platform/audio/AudioResult.h"
#include "platform/audio/pulse/PulseCatalogue.h"
#include "platform/audio/pulse/PulseMainLoop.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

struct pa_context;
struct pa_stream;

namespace tolvane {

/**
    One device's input as a record stream of the sound server, delivered to the device's started
    I/O procedures: 32-bit float, interleaved, at the device's rate and in its channel layout, so
    the server neither resamples nor remixes. Pieces come about every 10 ms for AudioLatency::low
    and about every half second for relaxed. The sample time counts the frames received and steps
    over every hole the server reports, so a gap in the input is a gap in the sample time.

    The stream never follows the server to another device: when its device goes, the server ends
    it rather than moving it, and onLost runs. For a tap it records only one application stream
    off its sink's monitor, and ends when that stream does.

    open() and the destructor run on the owner's thread, never the loop's; open() waits, without
    the loop's lock, until the server has the stream running or refuses it. Delivery and onLost
    run on the loop's thread; onLost runs once, only for a stream that was running, and must not
    block. The procedures' table and the loop must outlive the stream. Not copyable.
*/
class PulseRecordStream {
public:
    using LostHandler = std::function<void()>;

    /** `context` is the connection in use at open(), read there with the loop's lock held. */
    PulseRecordStream(PulseMainLoop& loop, pa_context* const& context, AudioIOProcs& procs,
                      AudioObjectID device, LostHandler onLost);
    /** Ends the stream; no delivery and no onLost runs once it has returned. */
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    /**
        Starts recording `target`; audioNoError once the server delivers, else why not:
        audioBadObject when the source is gone, audioNoSoundServer when the server does not
        answer in `timeout`, or the server's own error code. Once only.
    */
    AudioStatus open(const PulseCatalogue::RecordTarget& target, AudioLatency latency,
                     std::chrono::milliseconds timeout);

private:
    enum class State { connecting, running, failed, ended };

    static void onState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    void deliver(pa_stream* stream) noexcept;
    void close();

    PulseMainLoop& loop_;
    pa_context* const& currentContext_;
    pa_context* context_ = nullptr; ///< the stream's own, from open() on
    AudioIOProcs& procs_;
    AudioObjectID device_;
    LostHandler onLost_;
    pa_stream* stream_ = nullptr;

    // Between the loop's thread and open().
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::connecting;
    AudioStatus failure_ = audioNoError;

    // The loop's thread only.
    std::uint32_t channels_ = 0;
    double sampleTime_ = 0;
};

} // namespace tolvane
