#pragma once

#include "platform/playback/AudioPlayer.h"
#include "platform/playback/PlaybackMeter.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

struct pa_context;
struct pa_threaded_mainloop;

namespace tolvane {

class PlaybackSource;

/**
    Plays a file through the sound server (PulseAudio, or PipeWire's PulseAudio service): the
    file's own rate and channels in 32-bit float on the default output, about a tenth of a second
    ahead of what is heard.

    Three threads take part. The caller's thread calls every member. A decoder thread of the
    player's own reads the file ahead into a lock-free ring, so no file read ever happens on the
    sound server's connection; libpulse's threaded main loop moves the ring's samples into the
    stream when the server asks, never blocking, and notes each sample it writes in the meter.

    Opening only reads the file's header; prepareToPlay() connects, waiting a few seconds at most
    for the server, and false means there is no server or it refused the stream. Each move of the
    current time starts a fresh stream at that frame, so the current time is the stream's own
    latency-corrected time counted from there; pausing corks the stream. isPlaying() turns false
    once the stream has drained after the last frame, or when the server drops it.

    Not copyable. Destroying the player stops its threads and disconnects.
*/
class PulsePlayer final : public AudioPlayer {
public:
    /** Throws AudioFileError when the file cannot be opened as audio. */
    explicit PulsePlayer(const std::filesystem::path& file);
    ~PulsePlayer() override;
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    bool prepareToPlay() override;
    bool play() override;
    void pause() override;
    void stop() override;

    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    double duration() const override;
    bool isPlaying() const override;
    int numberOfChannels() const override { return channels_; }

    void updateMeters() override { meter_.update(); }
    float peakPower(int channel) const override { return meter_.peakPower(channel); }

    struct Run; ///< one stream from one frame, with the ring that feeds it

private:
    bool connect();
    void disconnect();
    /** The main loop's lock is held. */
    std::shared_ptr<Run> startRun(std::int64_t frame, bool corked);
    void endRun();
    std::int64_t positionLocked() const;
    void decode();

    std::filesystem::path file_;
    std::unique_ptr<PlaybackSource> source_; ///< the decoder thread's once it runs
    double rate_;
    int channels_;
    std::int64_t frames_;
    PlaybackMeter meter_;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool prepared_ = false;
    bool ready_ = false; ///< what preparing found: connected, and the first stream taken
    bool playing_ = false;
    std::int64_t originFrame_ = 0; ///< where the next stream starts when there is none
    std::shared_ptr<Run> run_;

    // The decoder: `pending_` is the run it should fill.
    std::mutex decoderMutex_;
    std::condition_variable decoderWake_;
    std::shared_ptr<Run> pending_;
    bool stopping_ = false;
    std::thread decoder_;
};

} // namespace tolvane
