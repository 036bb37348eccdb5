#pragma once

#include "model/ports/AudioCatalogue.h"
#include "model/ports/CaptureFactory.h"
#include "sources/SourceObservation.h"
#include "support/Executor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane {

/**
    One listening pass of source detection: every input device that can be opened is captured, all
    at once, without a file, for a moment; then the captures are stopped and what each heard becomes
    its observation. Devices reached over the air (Bluetooth, Continuity, AirPlay) are offered
    without a level and never opened, since opening one switches a headset into its poor call mode.
    Applications are offered when they are known DJ apps or play now, never the application itself.

    Made on the executor, which then calls `done` once, with the listened devices, the devices
    skipped and the applications, each in the order given. A device that cannot be opened or
    started is left out. Ending the pass before that releases its captures unmeasured and `done`
    is never called; `done` may end the pass. Not copyable.
*/
class ListeningPass {
public:
    using Done = std::function<void(std::vector<SourceObservation>)>;

    static constexpr double seconds = 1.5;

    /** `ownBundleID`: this application's identifier, never offered. The catalogue must outlive the pass. */
    ListeningPass(Executor& executor, CaptureFactory& captures, AudioCatalogue& catalogue,
                  std::string ownBundleID, const std::vector<AudioDevice>& devices, Done done);
    ~ListeningPass();
    ListeningPass(const ListeningPass&) = delete;
    ListeningPass& operator=(const ListeningPass&) = delete;

    /** Whether a device is opened to hear its level. */
    static bool isListenable(const AudioDevice& device);
    /** `done` has been called: the captures are stopped and released. */
    bool finished() const { return finished_; }

private:
    struct Listened {
        AudioDevice device;
        std::unique_ptr<AudioCapture> capture;
    };

    void finish();
    std::vector<SourceObservation> applications();

    AudioCatalogue& catalogue_;
    std::string ownBundleID_;
    std::vector<Listened> listened_;
    std::vector<AudioDevice> skipped_;
    Done done_;
    TimerHandle wait_;
    bool finished_ = false;
};

} // namespace tolvane
