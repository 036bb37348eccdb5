#pragma once

#include "platform/audio/AudioSystem.h"
#include "support/Executor.h"

#include <functional>
#include <optional>

namespace tolvane {

/**
    Calls its owner back whenever the system's list of audio devices changes: a device plugged in
    or out, or an aggregate device made or destroyed (a caller that must not count its own taps as
    new hardware filters their UID prefix).

    The callback runs on the executor given here, once per change, from creation until the watch
    ends, and never after the destructor has returned. A registration the audio system refuses is
    not reported: the watch then stays silent. Make and end it on the executor's thread. Not copyable.
*/
class HardwareWatch {
public:
    using Callback = std::function<void()>;

    HardwareWatch(Executor& executor, Callback onChange);
    ~HardwareWatch();
    HardwareWatch(const HardwareWatch&) = delete;
    HardwareWatch& operator=(const HardwareWatch&) = delete;

private:
    AudioSystem& audio_;
    std::optional<AudioListenerID> listener_;
};

} // namespace tolvane
