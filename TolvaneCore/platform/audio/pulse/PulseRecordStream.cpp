#include "platform/audio/pulse/PulseRecordStream.h"

#include "platform/audio/HostClock.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <cstdint>
#include <memory>

namespace tolvane {
namespace {

// A meter shows 30 readings a second, so its input must come in much finer pieces.
constexpr pa_usec_t meterPiece = 10 * PA_USEC_PER_MSEC;
// A recorder needs no low latency: large pieces spare it wake-ups, and the room the server keeps
// for it (its whole buffer, several seconds) rides out a busy machine.
constexpr pa_usec_t recorderPiece = 500 * PA_USEC_PER_MSEC;

AudioStatus statusOf(int error) {
    switch (error) {
    case PA_ERR_NOENTITY:
        return audioBadObject;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
        return audioNoSoundServer;
    default:
        return error != PA_OK ? error : audioUnspecifiedError;
    }
}

pa_channel_map channelMap(const PulseCatalogue::RecordTarget& target) {
    pa_channel_map map;
    if (target.channelMap.size() != target.channels || target.channels > PA_CHANNELS_MAX) {
        pa_channel_map_init_extend(&map, static_cast<unsigned>(target.channels), PA_CHANNEL_MAP_DEFAULT);
        return map;
    }
    map.channels = static_cast<std::uint8_t>(target.channels);
    for (std::size_t i = 0; i < target.channelMap.size(); ++i)
        map.map[i] = static_cast<pa_channel_position_t>(target.channelMap[i]);
    return map;
}

} // namespace

PulseRecordStream::PulseRecordStream(PulseMainLoop& loop, pa_context* const& context, AudioIOProcs& procs,
                                     AudioObjectID device, LostHandler onLost)
    : loop_(loop), currentContext_(context), procs_(procs), device_(device), onLost_(std::move(onLost)) {}

PulseRecordStream::~PulseRecordStream() {
    close();
}

AudioStatus PulseRecordStream::open(const PulseCatalogue::RecordTarget& target, AudioLatency latency,
                                    std::chrono::milliseconds timeout) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(target.rate),
                              static_cast<std::uint8_t>(target.channels)};
    if (!pa_sample_spec_valid(&spec) || target.channels > PA_CHANNELS_MAX)
        return audioIllegalOperation;
    channels_ = target.channels;
    const pa_channel_map map = channelMap(target);
    pa_buffer_attr buffering;
    buffering.maxlength = static_cast<std::uint32_t>(-1);
    buffering.tlength = buffering.prebuf = buffering.minreq = static_cast<std::uint32_t>(-1);
    buffering.fragsize = static_cast<std::uint32_t>(
        pa_usec_to_bytes(latency == AudioLatency::low ? meterPiece : recorderPiece, &spec));
    // Without DONT_MOVE the server would carry on with another input when this one is unplugged,
    // and the take would go on recording the wrong thing. Without ADJUST_LATENCY a source left at
    // its own latency (seconds, for some) would deliver that seldom, whatever the piece size.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    {
        PulseMainLoop::Lock lock(loop_);
        context_ = currentContext_;
        if (!context_)
            return audioNoSoundServer;
        const std::unique_ptr<pa_proplist, void (*)(pa_proplist*)> properties(pa_proplist_new(),
                                                                              pa_proplist_free);
        pa_proplist_sets(properties.get(), PA_PROP_MEDIA_ROLE, "production");
        stream_ = pa_stream_new_with_proplist(context_, "Tolvane input", &spec, &map, properties.get());
        if (!stream_)
            return statusOf(pa_context_errno(context_));
        if (target.sinkInput && pa_stream_set_monitor_stream(stream_, *target.sinkInput) != 0) {
            const AudioStatus status = statusOf(pa_context_errno(context_));
            pa_stream_unref(stream_);
            stream_ = nullptr;
            return status;
        }
        pa_stream_set_state_callback(stream_, &PulseRecordStream::onState, this);
        pa_stream_set_read_callback(stream_, &PulseRecordStream::onRead, this);
        if (pa_stream_connect_record(stream_, target.source.c_str(), &buffering, flags) != 0) {
            const AudioStatus status = statusOf(pa_context_errno(context_));
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_read_callback(stream_, nullptr, nullptr);
            pa_stream_unref(stream_);
            stream_ = nullptr;
            return status;
        }
    }
    std::unique_lock lock(mutex_);
    const bool answered = changed_.wait_for(lock, timeout, [&] { return state_ != State::connecting; });
    const State state = state_;
    const AudioStatus failure = failure_;
    lock.unlock();
    if (answered && state == State::running)
        return audioNoError;
    close();
    return answered ? failure : audioNoSoundServer;
}

void PulseRecordStream::onState(pa_stream* stream, void* self) {
    auto& me = *static_cast<PulseRecordStream*>(self);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state != PA_STREAM_READY && state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED)
        return;
    bool lost = false;
    {
        std::lock_guard lock(me.mutex_);
        if (state == PA_STREAM_READY) {
            me.state_ = State::running;
        } else if (me.state_ == State::connecting) {
            me.state_ = State::failed;
            me.failure_ = statusOf(pa_context_errno(me.context_));
        } else if (me.state_ == State::running) {
            me.state_ = State::ended;
            lost = true;
        }
    }
    me.changed_.notify_all();
    if (lost && me.onLost_)
        me.onLost_();
}

void PulseRecordStream::onRead(pa_stream* stream, std::size_t, void* self) {
    static_cast<PulseRecordStream*>(self)->deliver(stream);
}

void PulseRecordStream::deliver(pa_stream* stream) noexcept {
    const std::size_t frameBytes = channels_ * sizeof(float);
    for (;;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) != 0 || bytes == 0)
            return;
        const std::size_t frames = bytes / frameBytes;
        // Without data the server reports a hole: the frames are skipped, and so is the sample time.
        if (data && frames > 0) {
            AudioBufferList input;
            input.count = 1;
            input.buffers[0] = {channels_, static_cast<std::uint32_t>(frames * frameBytes),
                                static_cast<const float*>(data)};
            AudioTimeStamp stamp;
            stamp.sampleTime = sampleTime_;
            stamp.sampleTimeValid = true;
            stamp.hostTime = hostClockNow();
            stamp.hostTimeValid = true;
            procs_.deliver(device_, input, stamp);
        }
        sampleTime_ += static_cast<double>(frames);
        pa_stream_drop(stream);
    }
}

void PulseRecordStream::close() {
    if (!stream_)
        return;
    PulseMainLoop::Lock lock(loop_);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

} // namespace tolvane
