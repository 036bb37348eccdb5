/*
 * Runs one record stream on the server's loop and passes its audio to the device's I/O procedures
 * only while a PulseRecordGuard allows it. open() fixes the format and buffering, then, under the
 * loop's lock, creates the guard and either connects at once or first asks whether a tap's
 * application stream exists. It then waits on mutex_ and changed_ for follow() to move state_ off
 * connecting. Every server report goes to the guard first and then to follow(), which turns the
 * guard's state into the stream's, wakes open(), reports a loss and flushes held-back audio.
 */
#include "platform/audio/pulse/PulseRecordStream.h"

#include "platform/audio/HostClock.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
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

// Maps a libpulse error to an AudioStatus: a missing entity is a bad object, a refused or dropped
// connection is no sound server, and any other nonzero code passes through unchanged; PA_OK
// becomes audioUnspecifiedError so a failure never reads as success.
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

// When the target's positions don't match its channel count (2 channels with an empty map, say) or
// the count exceeds PA_CHANNELS_MAX, libpulse's default map extended to that count is used
// instead.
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
    // Float samples at the device's own rate and channel count keep the server from resampling or
    // remixing; a spec libpulse rejects ends open() before any server call.
    spec_ = {PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(target.rate),
             static_cast<std::uint8_t>(target.channels)};
    if (!pa_sample_spec_valid(&spec_) || target.channels > PA_CHANNELS_MAX)
        return audioIllegalOperation;
    channels_ = target.channels;
    map_ = channelMap(target);
    buffering_.maxlength = static_cast<std::uint32_t>(-1);
    buffering_.tlength = buffering_.prebuf = buffering_.minreq = static_cast<std::uint32_t>(-1);
    // Only fragsize is set; -1 leaves the rest to the server. At 48 kHz stereo float (8 bytes a
    // frame), 10 ms is 480 frames or 3840 bytes, and 500 ms is 192000 bytes.
    buffering_.fragsize = static_cast<std::uint32_t>(
        pa_usec_to_bytes(latency == AudioLatency::low ? meterPiece : recorderPiece, &spec_));
    {
        // The loop's lock keeps every callback off until guard_ exists and the first request is
        // issued.
        PulseMainLoop::Lock lock(loop_);
        context_ = currentContext_;
        if (!context_)
            return audioNoSoundServer;
        target_ = target;
        guard_.emplace(target.source, target.sinkInput);
        // A tap's application stream is looked for first; found() calls connect() once it is
        // there.
        if (guard_->start())
            lookForTarget();
        else
            connect();
    }
    // The wait holds mutex_ but not the loop's lock, so the loop thread can run the callbacks
    // whose follow() moves state_ off connecting and notifies changed_.
    std::unique_lock lock(mutex_);
    const bool answered = changed_.wait_for(lock, timeout, [&] { return state_ != State::connecting; });
    const State state = state_;
    const AudioStatus failure = failure_;
    lock.unlock();
    if (answered && state == State::running)
        return audioNoError;
    close();
    // A timeout reports audioNoSoundServer; a refusal reports the status follow() stored.
    return answered ? failure : audioNoSoundServer;
}

void PulseRecordStream::connect() {
    // Without DONT_MOVE the server would carry on with another input when this one is unplugged,
    // and the take would go on recording the wrong thing. Without ADJUST_LATENCY a source left at
    // its own latency (seconds, for some) would deliver that seldom, whatever the piece size.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    // Records the server's reason and tells the guard the stream ended, so follow() marks open()
    // failed and wakes it.
    const auto refuse = [this] {
        refusal_ = statusOf(pa_context_errno(context_));
        guard_->ended();
        follow();
    };
    const std::unique_ptr<pa_proplist, void (*)(pa_proplist*)> properties(pa_proplist_new(),
                                                                          pa_proplist_free);
    pa_proplist_sets(properties.get(), PA_PROP_MEDIA_ROLE, "production");
    stream_ = pa_stream_new_with_proplist(context_, "Tolvane input", &spec_, &map_, properties.get());
    if (!stream_)
        return refuse();
    // A tap binds the stream to the application stream before connecting; on failure stream_ is
    // released and cleared so no later follow() or deliver() touches it.
    if (target_.sinkInput && pa_stream_set_monitor_stream(stream_, *target_.sinkInput) != 0) {
        refuse();
        pa_stream_unref(stream_);
        stream_ = nullptr;
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseRecordStream::onState, this);
    pa_stream_set_read_callback(stream_, &PulseRecordStream::onRead, this);
    pa_stream_set_moved_callback(stream_, &PulseRecordStream::onMoved, this);
    pa_stream_set_suspended_callback(stream_, &PulseRecordStream::onSuspended, this);
    if (pa_stream_connect_record(stream_, target_.source.c_str(), &buffering_, flags) != 0) {
        refuse();
        disconnect();
    }
}

void PulseRecordStream::onState(pa_stream* stream, void* self) {
    auto& me = *static_cast<PulseRecordStream*>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY: {
        const char* source = pa_stream_get_device_name(stream);
        // The guard decides from the device name (empty when null) and index whether this is the
        // source asked for and whether the target must be looked for.
        if (me.guard_->connected(source ? source : "", pa_stream_get_device_index(stream)))
            me.lookForTarget();
        break;
    }
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        me.refusal_ = statusOf(pa_context_errno(me.context_));
        me.guard_->ended();
        break;
    // Other states say nothing to the guard, so follow() is skipped.
    default:
        return;
    }
    me.follow();
}

void PulseRecordStream::onMoved(pa_stream* stream, void* self) {
    auto& me = *static_cast<PulseRecordStream*>(self);
    const char* source = pa_stream_get_device_name(stream);
    me.guard_->moved(source ? source : "", pa_stream_get_device_index(stream));
    me.follow();
}

void PulseRecordStream::onSuspended(pa_stream* stream, void* self) {
    auto& me = *static_cast<PulseRecordStream*>(self);
    if (me.guard_->suspended(pa_stream_is_suspended(stream) > 0))
        me.lookForTarget();
    me.follow();
}

void PulseRecordStream::sourceRemoved(std::uint32_t index) {
    if (!guard_)
        return;
    guard_->sourceRemoved(index);
    follow();
}

void PulseRecordStream::sinkInputRemoved(std::uint32_t index) {
    if (!guard_)
        return;
    guard_->sinkInputRemoved(index);
    follow();
}

void PulseRecordStream::lookForTarget() {
    targetSeen_ = false;
    // An unanswered earlier question is cancelled, and targetSeen_ reset, so only the latest
    // answer reaches found().
    if (looking_) {
        pa_operation_cancel(looking_);
        pa_operation_unref(looking_);
    }
    // A tap asks for its application stream; otherwise the source is asked for by the index the
    // server reported, which exists only once connected.
    if (guard_->isTap())
        looking_ = pa_context_get_sink_input_info(context_, *guard_->sinkInput(),
                                                  &PulseRecordStream::onSinkInputFound, this);
    else if (const auto index = guard_->sourceIndex())
        looking_ =
            pa_context_get_source_info_by_index(context_, *index, &PulseRecordStream::onSourceFound, this);
    else
        looking_ = nullptr;
    // A question that cannot even be asked finds nothing.
    if (!looking_)
        found(false);
}

// libpulse calls this once per entry with last == 0, then once with last > 0 at the end, or with
// last < 0 on an error; any entry means the target exists, and an error answers false.
void PulseRecordStream::onSinkInputFound(pa_context*, const pa_sink_input_info* info, int last, void* self) {
    auto& me = *static_cast<PulseRecordStream*>(self);
    if (last == 0 && info)
        me.targetSeen_ = true;
    else
        me.found(last > 0 && me.targetSeen_);
}

// An entry counts only if its name is the source asked for, so an index now held by another source
// answers false.
void PulseRecordStream::onSourceFound(pa_context*, const pa_source_info* info, int last, void* self) {
    auto& me = *static_cast<PulseRecordStream*>(self);
    if (last == 0 && info)
        me.targetSeen_ = me.targetSeen_ || (info->name && me.target_.source == info->name);
    else
        me.found(last > 0 && me.targetSeen_);
}

void PulseRecordStream::found(bool found) {
    if (looking_) {
        pa_operation_unref(looking_);
        looking_ = nullptr;
    }
    // A guard going from confirming to connecting has found a tap's application stream, so the
    // stream is created now; connect() calls follow() itself on failure, and on success there is
    // nothing for follow() to act on.
    const bool wasConfirming = guard_->state() == PulseRecordGuard::State::confirming;
    guard_->checked(found);
    if (wasConfirming && guard_->state() == PulseRecordGuard::State::connecting)
        return connect();
    follow();
}

void PulseRecordStream::follow() {
    using GuardState = PulseRecordGuard::State;
    // State moves only from connecting to running or failed, and from running to ended, so open()
    // sees one outcome and onLost runs at most once.
    const GuardState now = guard_->state();
    bool lost = false;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::connecting && now == GuardState::recording) {
            state_ = State::running;
        } else if (state_ == State::connecting && now == GuardState::refused) {
            state_ = State::failed;
            // A refusal from the guard alone, such as a target not found, leaves refusal_ empty
            // and reads as audioBadObject.
            failure_ = refusal_ ? *refusal_ : audioBadObject;
        } else if (state_ == State::running && now == GuardState::lost) {
            state_ = State::ended;
            lost = true;
        }
    }
    changed_.notify_all();
    if (lost && onLost_)
        onLost_(guard_->loss());
    // What came while the guard had its doubts goes on once they are gone.
    if (guard_->delivering() && stream_)
        deliver(stream_);
}

void PulseRecordStream::onRead(pa_stream* stream, std::size_t, void* self) {
    static_cast<PulseRecordStream*>(self)->deliver(stream);
}

void PulseRecordStream::deliver(pa_stream* stream) noexcept {
    // While the guard withholds delivery the audio stays queued in the server, unpeeked, for
    // follow() to pass on later.
    if (!guard_->delivering())
        return;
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
        // The sample time advances over holes as well as data; each piece is dropped once handled
        // so the next peek returns the following one.
        sampleTime_ += static_cast<double>(frames);
        pa_stream_drop(stream);
    }
}

void PulseRecordStream::close() {
    PulseMainLoop::Lock lock(loop_);
    disconnect();
}

void PulseRecordStream::disconnect() {
    // The question is cancelled first so its callback can't reach found() after teardown.
    if (looking_) {
        pa_operation_cancel(looking_);
        pa_operation_unref(looking_);
        looking_ = nullptr;
    }
    if (!stream_)
        return;
    // Callbacks are cleared before disconnecting so the state change it causes never calls back
    // into this object.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

} // namespace tolvane
