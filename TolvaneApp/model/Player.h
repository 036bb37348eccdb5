#pragma once

namespace tolvane {

/**
    An audio player holding one take file, opened by the PlayerFactory. Its meter reports the raw
    peak of the samples played since the previous updateMeters(), without smoothing. Called on the
    executor; destroying it stops playback.
*/
class Player {
public:
    virtual ~Player() = default;

    virtual bool prepareToPlay() = 0;
    /** False when playback cannot start. */
    virtual bool play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    /** Seconds from the start of the file. */
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual double duration() const = 0;
    /** False once the file has played to its end, and while paused or stopped. */
    virtual bool isPlaying() const = 0;
    virtual int numberOfChannels() const = 0;

    virtual void updateMeters() = 0;
    /** The peak of the channel (from 0) at the last updateMeters(), in dB full scale. */
    virtual float peakPower(int channel) const = 0;
};

} // namespace tolvane
