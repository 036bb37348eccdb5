#pragma once

#include "platform/audio/AudioBufferList.h"
#include "platform/audio/AudioIOProcs.h"
#include "platform/audio/AudioObject.h"
#include "platform/audio/AudioResult.h"
#include "platform/audio/pulse/PulseCatalogue.h"
#include "platform/audio/pulse/PulseMainLoop.h"
#include "platform/audio/pulse/PulseRecordGuard.h"

#include <pulse/channelmap.h>
#include <pulse/def.h>
#include <pulse/sample.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

struct pa_context;
struct pa_operation;
struct pa_sink_input_info;
struct pa_source_info;
struct pa_stream;

namespace tolvane {

/**
    One device's input as a record stream of the sound server, delivered to the device's started
    I/O procedures: 32-bit float, interleaved, at the device's rate and in its channel layout, so
    the server neither resamples nor remixes. Pieces come about every 10 ms for AudioLatency::low
    and about every half second for relaxed (PipeWire caps them at its quantum limit, some 170 ms).
    The sample time counts the frames received and steps over every hole the server reports, so a
    gap in the input is a gap in the sample time.

    The stream never records anything but what it was asked for: one source, or for a tap one
    application stream off its sink's monitor. PulseAudio ends the stream when that goes away;
    PipeWire may carry it on from the default source instead, so a PulseRecordGuard judges all the
    server reports, and the owner hands on the server's removals of sources and application
    streams. A tap's application stream is looked for before connecting and once running. Once
    the stream records anything else, or may, no more audio is delivered and onLost runs at once;
    a suspend only holds the audio back until the target is found again.

    open() and the destructor run on the owner's thread, never the loop's; open() waits, without
    the loop's lock, until the server has the stream running or refuses it. Delivery, onLost and
    the removals run on the loop's thread; onLost runs once, only for a stream that was running,
    and must not block. The procedures' table and the loop must outlive the stream. Not copyable.
*/
class PulseRecordStream {
public:
    using Loss = PulseRecordGuard::Loss;
    using LostHandler = std::function<void(Loss why)>;

    /** `context` is the connection in use at open(), read there with the loop's lock held. */
    PulseRecordStream(PulseMainLoop& loop, pa_context* const& context, AudioIOProcs& procs,
                      AudioObjectID device, LostHandler onLost);
    /** Ends the stream; no delivery and no onLost runs once it has returned. */
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    /**
        Starts recording `target`; audioNoError once the server delivers, else why not:
        audioBadObject when the source or the tapped application stream is gone, or the server
        would record something else, audioNoSoundServer when the server does not answer in
        `timeout`, or the server's own error code. Once only.
    */
    AudioStatus open(const PulseCatalogue::RecordTarget& target, AudioLatency latency,
                     std::chrono::milliseconds timeout);

    // The server removed one of its sources or application streams; the loop's thread.
    void sourceRemoved(std::uint32_t index);
    void sinkInputRemoved(std::uint32_t index);

private:
    enum class State { connecting, running, failed, ended };

    static void onState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    static void onMoved(pa_stream* stream, void* self);
    static void onSuspended(pa_stream* stream, void* self);
    static void onSinkInputFound(pa_context* context, const pa_sink_input_info* info, int last, void* self);
    static void onSourceFound(pa_context* context, const pa_source_info* info, int last, void* self);

    // The loop's thread, or open() with the loop's lock held.
    void connect();
    /** Asks the server whether the target is there; the guard hears the answer. */
    void lookForTarget();
    void found(bool found);
    /** Acts on what the guard made of the latest report: wakes open(), delivers, or reports the loss. */
    void follow();
    void deliver(pa_stream* stream) noexcept;
    /** Ends the stream and any question about its target. */
    void disconnect();
    /** disconnect() from the owner's thread. */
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

    // With the loop's lock held: set in open(), then the loop's thread only.
    PulseCatalogue::RecordTarget target_;
    std::optional<PulseRecordGuard> guard_;
    std::optional<AudioStatus> refusal_; ///< the server's reason, when it refused the stream
    pa_operation* looking_ = nullptr;    ///< the question about the target, while unanswered
    bool targetSeen_ = false;            ///< what its answer has said so far
    // Fixed in open().
    pa_sample_spec spec_{};
    pa_channel_map map_{};
    pa_buffer_attr buffering_{};
    std::uint32_t channels_ = 0;
    // The loop's thread only.
    double sampleTime_ = 0;
};

} // namespace tolvane
