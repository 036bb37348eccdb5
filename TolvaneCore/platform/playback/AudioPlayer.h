#pragma once

namespace tolvane {

/**
    A player of one audio file, shaped after the desktop players the application model was written
    for: prepare, play, pause, stop, a current time that can be set, and a meter that reports the
    raw peak of each channel over the samples played since the previous updateMeters(), without
    smoothing. A player is made on one file and never changes it.

    Called from one thread (the application's executor); destroying a player stops it. Implemented
    by PulsePlayer on the sound server and by SimulatedPlayer on a virtual clock.
*/
class AudioPlayer {
public:
    /** What peakPower() gives for silence and for a channel the file does not have. */
    static constexpr float floorDB = -160;

    virtual ~AudioPlayer() = default;

    /** Makes ready to start at once; false when the output cannot be had. */
    virtual bool prepareToPlay() = 0;
    /** Starts or resumes from the current time; false when playback cannot start. */
    virtual bool play() = 0;
    /** Holds the current time; play() resumes there. */
    virtual void pause() = 0;
    /** Ends playback and lets the output go; the current time stays where it was. */
    virtual void stop() = 0;

    /** Seconds from the start of the file to what is heard now. */
    virtual double currentTime() const = 0;
    /** Moves to `seconds` (held within the file), keeping the playing or paused state. */
    virtual void setCurrentTime(double seconds) = 0;
    virtual double duration() const = 0;
    /** True from play() until pause(), stop(), or the end of the file has been heard. */
    virtual bool isPlaying() const = 0;
    virtual int numberOfChannels() const = 0;

    /** Takes the peaks of what was played since the last call as the ones peakPower() reports. */
    virtual void updateMeters() = 0;
    /** The peak of the channel (from 0) at the last updateMeters(), in dB full scale, at least floorDB. */
    virtual float peakPower(int channel) const = 0;
};

} // namespace tolvane
