#pragma once

#include "platform/audio/AudioObject.h"
#include "platform/audio/AudioResult.h"
#include "platform/audio/AudioSystem.h"
#include "support/Executor.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace tolvane {

/**
    The property listeners of one audio system, kept so that AudioSystem's promise holds: a
    listener runs on the executor it was registered with, never on the thread that reports the
    change, and once remove() has returned its executor is not touched again and a run of it that
    has not started does not happen.

    A backend owns one registry and forwards addPropertyListener() and removePropertyListener()
    to it after its own checks (a known object, say). When it learns that a property changed, it
    calls notify(object, property), which posts every listener registered for that property of
    that object to its executor, in the order they were added. Spurious calls are harmless:
    listeners read the property afresh.

    All calls may come from any thread but from inside an I/O procedure: they lock and allocate.
    notify() posts while holding the registry's mutex, and remove() takes that mutex before it
    returns; so an executor's post() must queue the work and return, never run it, or a listener
    would run on the reporting thread and deadlock if it touched the registry. A removed
    listener's runs already queued are skipped; one that has begun on the executor's thread
    finishes, so removing from that thread guarantees it runs no more. The executor must outlive
    the registration. Not copyable.
*/
class AudioListeners {
public:
    AudioListeners() = default;
    AudioListeners(const AudioListeners&) = delete;
    AudioListeners& operator=(const AudioListeners&) = delete;

    AudioListenerID add(AudioObjectID object, AudioProperty property, Executor& executor,
                        AudioSystem::Listener listener);
    /** audioBadObject when `listener` does not watch this property of this object. */
    AudioStatus remove(AudioObjectID object, AudioProperty property, AudioListenerID listener);
    /** Tells every listener of the object's property, each through its executor. */
    void notify(AudioObjectID object, AudioProperty property);

    /** The registrations not removed. */
    std::size_t size() const;

private:
    // Shared with the runs posted for it, which check `live` before they call the listener.
    struct Watch {
        AudioSystem::Listener listener;
        std::atomic<bool> live{true};
    };
    struct Registration {
        AudioListenerID id;
        Executor* executor;
        std::shared_ptr<Watch> watch;
    };
    using Key = std::pair<AudioObjectID, AudioProperty>;

    mutable std::mutex mutex_;
    std::multimap<Key, Registration> registrations_; // equal keys in the order added
    AudioListenerID nextID_ = 1;
};

} // namespace tolvane
