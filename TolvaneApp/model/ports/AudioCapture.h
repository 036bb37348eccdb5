#pragma once

#include "capture/Capture.h"
#include "capture/CaptureStats.h"
#include "sources/AudioDevice.h"

namespace tolvane {

/**
    What the model uses of an open capture: the listening pass's probe of a device and the
    pre-take meter's capture of a source. Opened by the CaptureFactory, started and stopped on the
    executor. Releasing it without stop() tears it down unmeasured.
*/
class AudioCapture {
public:
    virtual ~AudioCapture() = default;

    /** Throws CaptureError. */
    virtual void start() = 0;
    virtual CaptureStats stop() = 0;
    /** Each channel's linear peak since the previous call, which resets both to 0. */
    virtual Capture::ChannelPeaks takeChannelPeaks() = 0;
    /** The device was found gone while the capture ran; it hears nothing more, even when it comes back. */
    virtual bool deviceLost() const = 0;
    /** The device recorded; for an application, the private device behind its tap. */
    virtual const AudioDevice& device() const = 0;
    /** Hz. */
    virtual double sampleRate() const = 0;
};

} // namespace tolvane
