#include "sources/HardwareWatch.h"

namespace tolvane {

HardwareWatch::HardwareWatch(Executor& executor, Callback onChange) : audio_(AudioSystem::shared()) {
    // The callback is owned by the registration, so it cannot outlive what the audio system keeps.
    const AudioResult<AudioListenerID> id = audio_.addPropertyListener(
        systemAudioObject, AudioProperty::devices, executor, [onChange = std::move(onChange)] {
            if (onChange)
                onChange();
        });
    if (id)
        listener_ = *id;
}

HardwareWatch::~HardwareWatch() {
    if (listener_)
        audio_.removePropertyListener(systemAudioObject, AudioProperty::devices, *listener_);
}

} // namespace tolvane
