#pragma once

#include "platform/audio/AudioObject.h"
#include "platform/audio/AudioSystem.h"
#include "sources/AudioProcess.h"

#include <cstdint>
#include <string>

namespace tolvane {

/**
    Makes an application's sound recordable: a private tap on the application's audio process and
    a private aggregate device that carries the tap as its one input, so that a Capture opens the
    aggregate's UID like any input device. The application stays audible.

    A tap exists only fully made: every failure after the tap was created destroys it again before
    the CaptureError is thrown. The aggregate must outlive every Capture opened on it, so the owner
    stops those first, then close()s the tap (or ends it). Owner's thread only. Not copyable.
*/
class ProcessTap {
public:
    /** What the tap captures. */
    enum class Scope {
        mixdown,      ///< a stereo mixdown of the process's output
        deviceStream, ///< the output as it goes to its first output device, all channels of stream 0
        automatic,    ///< a device stream when the output has more than two channels, else a mixdown
    };

    /** Every aggregate device of a tap has a UID that starts with this, and only those do. */
    static constexpr const char* aggregateUIDPrefix = "tolvane-tap-";

    /** Taps the audio process with this pid. Throws CaptureError. */
    ProcessTap(std::int32_t pid, Scope scope);
    /** Taps the best process with this application identifier, with scope automatic. Throws CaptureError. */
    explicit ProcessTap(const std::string& bundleID);
    ~ProcessTap();
    ProcessTap(const ProcessTap&) = delete;
    ProcessTap& operator=(const ProcessTap&) = delete;

    /** Destroys the aggregate device, then the tap; repeated calls do nothing. */
    void close();

    /** The tapped process as described when the tap was made. */
    const AudioProcess& process() const { return process_; }
    const std::string& aggregateUID() const { return aggregateUID_; }
    const AudioStreamFormat& format() const { return format_; }
    double sampleRate() const { return format_.sampleRate; }
    std::uint32_t channels() const { return format_.channelsPerFrame; }
    /** True for a device stream with all its channels, false for a stereo mixdown. */
    bool keepsChannels() const { return keepsChannels_; }
    /** noAudioObject once destroyed. */
    AudioObjectID tapID() const { return tapID_; }
    AudioObjectID aggregateID() const { return aggregateID_; }

private:
    AudioSystem& audio_;
    AudioProcess process_;
    std::string aggregateUID_;
    AudioStreamFormat format_;
    AudioObjectID tapID_ = noAudioObject;
    AudioObjectID aggregateID_ = noAudioObject;
    bool keepsChannels_ = false;
};

} // namespace tolvane
