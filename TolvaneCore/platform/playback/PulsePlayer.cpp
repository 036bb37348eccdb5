/*
 * Plays a file on the PulseAudio server with two threads besides the caller's: the threaded main
 * loop and a decoder. Each start, seek or restart makes a Run, a stream plus a FrameRing. startRun
 * hands the run to the decoder through pending_, the decoder fills the ring from PlaybackSource,
 * and feed() moves ring frames into the stream on the loop's write callbacks, noting them in the
 * meter. The position is the run's start frame plus the time heard() derives from the server's
 * timing reports. Run fields marked for the lock are used under the loop lock, pending_ and
 * stopping_ under decoderMutex_, and the others are atomics.
 */
#include "platform/playback/PulsePlayer.h"

#include "platform/files/FrameRing.h"
#include "platform/playback/PlaybackSource.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace tolvane {
namespace {

/** How far the stream runs ahead of what is heard: short enough for the meter to follow the music. */
constexpr pa_usec_t targetLatency = 100'000;
/** How long prepareToPlay() waits for the server to take the connection and the stream. */
constexpr pa_usec_t connectTimeout = 5'000'000;
// Frames decoded per read. The decoder waits until the ring has this much room, and the ring holds
// at least two such chunks.
constexpr std::int64_t chunkFrames = 4096;
/** The decoder also looks for room this often, in case a wake-up from the main loop was missed. */
constexpr auto decoderPoll = std::chrono::milliseconds(20);

/** Holds the threaded main loop's lock for one scope. */
class LoopLock {
public:
    // libpulse objects may be touched from outside the loop thread only with this lock held; the
    // loop's own callbacks already hold it.
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

/** Waits, the lock held, until `done()` or the time-out; the main loop's callbacks signal. */
template <class Done>
bool waitFor(pa_threaded_mainloop* loop, Done done) {
    struct Expiry {
        pa_threaded_mainloop* loop;
        bool expired = false;
    } expiry{loop};
    // The timer runs on the loop itself, so its callback runs with the lock held and can signal
    // the waiter; pa_threaded_mainloop_wait gives up the lock while it blocks.
    auto* api = pa_threaded_mainloop_get_api(loop);
    timeval deadline{};
    pa_timeval_add(pa_gettimeofday(&deadline), connectTimeout);
    pa_time_event* timer = api->time_new(
        api, &deadline,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* userdata) {
            auto* expiry = static_cast<Expiry*>(userdata);
            expiry->expired = true;
            pa_threaded_mainloop_signal(expiry->loop, 0);
        },
        &expiry);
    // Each signal, from this timer or from a state callback, checks both conditions again.
    while (!done() && !expiry.expired)
        pa_threaded_mainloop_wait(loop);
    // The timer points at expiry, so it is freed before expiry goes out of scope.
    api->time_free(timer);
    // Checked once more, so a condition met together with the time-out still counts as done.
    return done();
}

} // namespace

struct PulsePlayer::Run {
    // The ring holds half a second of frames and at least two chunks: 44100 Hz gives 22050 frames,
    // while 8000 Hz gives 8192 rather than 4000.
    Run(PulsePlayer& player, std::int64_t startFrame, bool corked)
        : player(player), startFrame(startFrame),
          ring(static_cast<std::size_t>(player.channels_),
               std::max<std::size_t>(static_cast<std::size_t>(player.rate_ / 2), 2 * chunkFrames)),
          corked(corked) {}

    PulsePlayer& player;
    const std::int64_t startFrame;
    FrameRing ring;

    // Under the main loop's lock.
    pa_stream* stream = nullptr;
    // The pending drain, released by onDrained or cancelled by end().
    pa_operation* drain = nullptr;
    // A drain is asked for only once per run.
    bool drainAsked = false;
    // The cork state asked for. applyCork sends it once the stream is ready, and heard() stops
    // counting time while it is set.
    bool corked;
    /** What heard() gave at its last reading: the time never runs backwards. */
    pa_usec_t played = 0;

    std::atomic<bool> decodedAll{false}; ///< the decoder has queued the file's last frame
    std::atomic<bool> starved{false};    ///< the server asked for more than the ring held
    // Set when the server has played everything out, or when a drain could not be asked for.
    std::atomic<bool> drained{false};
    // Set when the stream could not be made or connected, or when it failed or ended on the
    // server.
    std::atomic<bool> failed{false};

    bool ready() const { return stream != nullptr && pa_stream_get_state(stream) == PA_STREAM_READY; }

    /** Moves what the ring holds into the stream, as much as the server takes; the lock is held. */
    void feed() {
        // Nothing is written before the stream is ready; onState calls feed() again once it is.
        if (!ready())
            return;
        const std::size_t frameBytes = ring.channels() * sizeof(float);
        std::size_t writable = pa_stream_writable_size(stream);
        // Each turn writes one span the ring can give as a single block, cut to whole frames of
        // what the server accepts. Stereo floats take 8 bytes a frame, so 4100 writable bytes
        // allow 512 frames.
        while (writable >= frameBytes) {
            const auto span = ring.readable();
            if (span.frames == 0)
                break;
            std::size_t bytes = std::min(span.frames, writable / frameBytes) * frameBytes;
            void* data = nullptr;
            // The server may hand back a smaller buffer than asked for, so bytes is read again
            // afterwards.
            if (pa_stream_begin_write(stream, &data, &bytes) < 0)
                break;
            const std::size_t frames = std::min(bytes / frameBytes, span.frames);
            // A buffer smaller than one frame is given back unused.
            if (frames == 0) {
                pa_stream_cancel_write(stream);
                break;
            }
            std::memcpy(data, span.samples, frames * frameBytes);
            // The data is the server's own buffer from begin_write, so no free callback is needed.
            if (pa_stream_write(stream, data, frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                break;
            // The meter sees only frames the server took.
            player.meter_.note(span.samples, frames);
            ring.release(frames);
            writable -= frames * frameBytes;
        }
        // Released room may let the decoder push its next chunk.
        player.decoderWake_.notify_one();
        // Once the decoder has queued the last frame and the ring is empty, a drain is asked for;
        // its completion, or its failure to start, marks the run drained.
        if (ring.queuedFrames() == 0 && decodedAll && !drainAsked) {
            drainAsked = true;
            drain = pa_stream_drain(stream, onDrained, this);
            if (drain == nullptr)
                drained = true;
        }
        // Starved means the server still wants data the ring could not give. The decoder then
        // feeds the stream itself right after its next push, rather than waiting for a write
        // callback.
        starved = writable >= frameBytes && !drainAsked;
    }

    /** Lets the stream go; the lock is held. No callback reaches this run afterwards. */
    void end() {
        // Cancelling the drain first keeps onDrained from running on a run that is being let go.
        if (drain != nullptr) {
            pa_operation_cancel(drain);
            pa_operation_unref(drain);
            drain = nullptr;
        }
        if (stream != nullptr) {
            // Callbacks are cleared before the disconnect, since disconnecting changes the state
            // and would otherwise call onState on this run.
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
    }

    /**
        How much of the stream has been heard, from the server's last timing report: what it had
        read, less what was still in the sink, plus the time since the report while the stream plays,
        never more than was written. libpulse's own interpolated time runs on through a cork on some
        servers, so it is not used.
    */
    pa_usec_t heard() const {
        const pa_timing_info* info = pa_stream_get_timing_info(stream);
        // Without a usable report, the last reading stands.
        if (info == nullptr || info->read_index_corrupt)
            return played;
        const pa_sample_spec* format = pa_stream_get_sample_spec(stream);
        pa_usec_t usec =
            pa_bytes_to_usec(static_cast<std::uint64_t>(std::max<std::int64_t>(info->read_index, 0)), format);
        // Held at 0, so an early report with more in the sink than was read cannot wrap the
        // unsigned value. For example, 2.0 s read with 0.15 s in the sink gives 1.85 s; with a
        // 0.04 s old report while playing uncorked, it gives 1.89 s.
        usec = usec > info->sink_usec ? usec - info->sink_usec : 0;
        if (info->playing != 0 && !corked)
            usec += pa_timeval_age(&info->timestamp);
        // Capped by what was written, so the time cannot pass the end of the data given to the
        // server.
        if (!info->write_index_corrupt)
            usec = std::min(
                usec, pa_bytes_to_usec(
                          static_cast<std::uint64_t>(std::max<std::int64_t>(info->write_index, 0)), format));
        return usec;
    }

    void applyCork() {
        // Nothing is sent before the stream is ready; onState applies an uncork then. The
        // operation is released at once because its result is not awaited.
        if (ready())
            if (pa_operation* operation = pa_stream_cork(stream, corked ? 1 : 0, nullptr, nullptr))
                pa_operation_unref(operation);
    }

    // Runs on the loop thread with the lock held. The signal at the end wakes waitFor in
    // prepareToPlay on every state change.
    static void onState(pa_stream* stream, void* userdata) {
        auto* run = static_cast<Run*>(userdata);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // Streams start corked; one that was asked to play before it was ready starts now.
            if (!run->corked)
                run->applyCork();
            // Data the decoder queued before the stream was ready is sent now.
            run->feed();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            run->failed = true;
            break;
        default:
            break;
        }
        pa_threaded_mainloop_signal(run->player.loop_, 0);
    }

    // The server asks for more data.
    static void onWrite(pa_stream*, std::size_t, void* userdata) { static_cast<Run*>(userdata)->feed(); }

    // The success flag is ignored: the run counts as drained either way, so isPlaying() turns
    // false.
    static void onDrained(pa_stream*, int, void* userdata) {
        auto* run = static_cast<Run*>(userdata);
        run->drained = true;
        pa_operation_unref(run->drain);
        run->drain = nullptr;
    }
};

// PlaybackSource throws AudioFileError for a file it cannot play, so a player never exists without
// a usable source.
PulsePlayer::PulsePlayer(const std::filesystem::path& file)
    : file_(file), source_(std::make_unique<PlaybackSource>(file)), rate_(source_->facts().sampleRate),
      channels_(static_cast<int>(source_->channels())), frames_(source_->facts().frames),
      meter_(source_->channels()) {}

// The decoder is stopped and joined before disconnecting, because it can take the loop lock and
// feed the stream of a run that disconnect() ends.
PulsePlayer::~PulsePlayer() {
    {
        std::lock_guard lock(decoderMutex_);
        stopping_ = true;
    }
    decoderWake_.notify_one();
    if (decoder_.joinable())
        decoder_.join();
    disconnect();
}

// Only the first call does the work; later calls return its result. The decoder starts only once
// the context is connected, and then a corked run at originFrame_ waits up to connectTimeout to
// become ready.
bool PulsePlayer::prepareToPlay() {
    if (prepared_)
        return ready_;
    prepared_ = true;
    // On failure, everything connect() made is freed again and loop_ goes back to null, so later
    // calls on the player find no loop.
    if (!connect()) {
        disconnect();
        return false;
    }
    decoder_ = std::thread([this] { decode(); });
    LoopLock lock(loop_);
    run_ = startRun(originFrame_, true);
    const auto run = run_;
    // waitFor also ends on failure, so ready() is asked again to tell the two outcomes apart.
    ready_ = waitFor(loop_, [&] { return run->ready() || run->failed; }) && run->ready();
    return ready_;
}

// Each failure returns false and leaves the partly made objects for disconnect() to free.
bool PulsePlayer::connect() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr)
        return false;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tolvane");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Tolvane", properties);
    pa_proplist_free(properties);
    if (context_ == nullptr)
        return false;
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* loop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        loop_);
    if (pa_threaded_mainloop_start(loop_) < 0)
        return false;
    LoopLock lock(loop_);
    // With NOAUTOSPAWN, a server that is not running is not started for this connection.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    // Waits, up to connectTimeout, until the context is ready or in a state that can no longer
    // become ready.
    return waitFor(loop_,
                   [&] {
                       return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) ||
                              pa_context_get_state(context_) == PA_CONTEXT_READY;
                   }) &&
           pa_context_get_state(context_) == PA_CONTEXT_READY;
}

// The run and the context are ended under the lock. Stopping and freeing the loop come after the
// lock scope, because stopping waits for the loop thread, which cannot finish while this thread
// holds the lock.
void PulsePlayer::disconnect() {
    if (loop_ == nullptr)
        return;
    {
        LoopLock lock(loop_);
        endRun();
        if (context_ != nullptr) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

// Called with the loop lock held. A run that cannot be set up is still returned, marked failed, so
// callers always hold a run and isPlaying() turns false. Only a run whose stream connected is
// handed to the decoder through pending_.
std::shared_ptr<PulsePlayer::Run> PulsePlayer::startRun(std::int64_t frame, bool corked) {
    auto run = std::make_shared<Run>(*this, frame, corked);
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(std::lround(rate_)),
                                static_cast<std::uint8_t>(std::min(channels_, 255))};
    pa_channel_map map{};
    if (context_ == nullptr || channels_ > static_cast<int>(PA_CHANNELS_MAX) ||
        !pa_sample_spec_valid(&format) ||
        pa_channel_map_init_extend(&map, format.channels, PA_CHANNEL_MAP_DEFAULT) == nullptr) {
        run->failed = true;
        return run;
    }
    run->stream = pa_stream_new(context_, file_.filename().c_str(), &format, &map);
    if (run->stream == nullptr) {
        run->failed = true;
        return run;
    }
    pa_stream_set_state_callback(run->stream, Run::onState, run.get());
    pa_stream_set_write_callback(run->stream, Run::onWrite, run.get());
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    // tlength asks for targetLatency of buffered audio: at 48000 Hz stereo, 0.1 s is 4800 frames
    // of 8 bytes, or 38400 bytes. The other fields take the server's defaults.
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatency, &format));
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    // Automatic timing updates keep the reports heard() reads fresh, and starting corked holds
    // playback until applyCork.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(run->stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        run->end();
        run->failed = true;
        return run;
    }
    {
        std::lock_guard lock(decoderMutex_);
        pending_ = run;
    }
    decoderWake_.notify_one();
    return run;
}

// Called with the loop lock held. Clearing pending_ makes the decoder drop this run on its next
// wake. A copy the decoder still holds keeps the Run alive until it lets go, and because end() has
// set stream to null, the decoder skips its feed.
void PulsePlayer::endRun() {
    if (run_ == nullptr)
        return;
    run_->end();
    run_.reset();
    std::lock_guard lock(decoderMutex_);
    pending_.reset();
}

// After stop() there is no run, so a new uncorked one starts at originFrame_. Returns false when
// the run failed.
bool PulsePlayer::play() {
    if (!prepareToPlay())
        return false;
    LoopLock lock(loop_);
    if (run_ == nullptr)
        run_ = startRun(originFrame_, false);
    run_->corked = false;
    // Before the stream is ready this sends nothing; onState uncorks the stream then.
    run_->applyCork();
    playing_ = true;
    return !run_->failed;
}

// The cork stops heard() adding time, so the position holds, and play() uncorks the same run.
void PulsePlayer::pause() {
    playing_ = false;
    if (loop_ == nullptr || run_ == nullptr)
        return;
    LoopLock lock(loop_);
    run_->corked = true;
    run_->applyCork();
}

void PulsePlayer::stop() {
    playing_ = false;
    if (loop_ == nullptr)
        return;
    LoopLock lock(loop_);
    // The position is taken before the run ends, so play() starts the next run there.
    originFrame_ = positionLocked();
    endRun();
}

double PulsePlayer::currentTime() const {
    // Without a connection, the position is the stored frame.
    if (loop_ == nullptr)
        return static_cast<double>(originFrame_) / rate_;
    LoopLock lock(loop_);
    return static_cast<double>(positionLocked()) / rate_;
}

std::int64_t PulsePlayer::positionLocked() const {
    if (run_ == nullptr)
        return originFrame_;
    if (run_->ready()) {
        // played only grows, so the time never runs backwards between reports.
        run_->played = std::max(run_->played, run_->heard());
        // The next reading works from the server's report on this one.
        if (pa_operation* update = pa_stream_update_timing_info(run_->stream, nullptr, nullptr))
            pa_operation_unref(update);
    }
    // With a run start of 44100 frames, 2.5 s heard at 44100 Hz adds 110250 frames, 154350 in all,
    // held at the file's length.
    const auto frames = static_cast<std::int64_t>(static_cast<double>(run_->played) * rate_ / 1e6);
    return std::min(run_->startFrame + frames, frames_);
}

void PulsePlayer::setCurrentTime(double seconds) {
    // NaN becomes 0, and the time is held within the file; 3.7 s at 44100 Hz is frame 163170.
    const double held = std::clamp(std::isnan(seconds) ? 0.0 : seconds, 0.0, duration());
    const auto frame = std::min(static_cast<std::int64_t>(std::llround(held * rate_)), frames_);
    originFrame_ = frame;
    if (loop_ == nullptr || run_ == nullptr)
        return;
    // A take that has played to its end stays ended, as it does when the time is not moved.
    if (run_->drained)
        playing_ = false;
    LoopLock lock(loop_);
    // Moving means a new stream from the new frame, which starts corked unless the player is
    // playing.
    endRun();
    run_ = startRun(frame, !playing_);
}

double PulsePlayer::duration() const {
    return static_cast<double>(frames_) / rate_;
}

bool PulsePlayer::isPlaying() const {
    // False once the run has drained or failed, even though playing_ itself stays set until a
    // pause, a stop, or a seek after the end.
    return playing_ && run_ != nullptr && !run_->drained && !run_->failed;
}

// The decoder thread's loop. It wakes on a stop, a new pending run, room in the ring, or after
// decoderPoll at the latest. A new run first moves the source to its start frame, and a read that
// fails or gives 0 frames marks the file decoded to the end.
void PulsePlayer::decode() {
    std::vector<float> chunk(static_cast<std::size_t>(chunkFrames * channels_));
    std::shared_ptr<Run> run;
    const auto hasRoom = [](const Run& run) {
        return run.ring.capacityFrames() - run.ring.queuedFrames() >= static_cast<std::size_t>(chunkFrames);
    };
    for (;;) {
        bool fresh = false;
        {
            std::unique_lock lock(decoderMutex_);
            decoderWake_.wait_for(lock, decoderPoll, [&] {
                return stopping_ || pending_ != run || (run && !run->decodedAll && hasRoom(*run));
            });
            if (stopping_)
                return;
            if (pending_ != run) {
                run = pending_;
                fresh = true;
            }
        }
        // A wake from the poll with no room in the ring, or nothing left to decode, does nothing.
        if (run == nullptr || (!fresh && (run->decodedAll || !hasRoom(*run))))
            continue;
        std::int64_t got = 0;
        try {
            if (fresh)
                source_->seek(run->startFrame);
            got = source_->read(chunk.data(), chunkFrames);
        } catch (const AudioFileError&) {
            // A file that stops reading ends playback where it stopped.
        }
        if (got > 0)
            run->ring.push(chunk.data(), static_cast<std::size_t>(got));
        else
            run->decodedAll = true;
        // The decoder feeds the stream itself when the server went hungry or decoding ended, so a
        // drain can be asked for without waiting for a write callback. The stream may already be
        // gone if the run was ended meanwhile.
        if (run->starved || run->decodedAll) {
            LoopLock lock(loop_);
            if (run->stream != nullptr)
                run->feed();
        }
    }
}

} // namespace tolvane
