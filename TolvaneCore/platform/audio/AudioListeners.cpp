/*
 * Keeps property listeners in a multimap keyed by object and property. Each registration shares a
 * Watch with every run that notify() posts for it. remove() clears the Watch's live flag and
 * erases the entry under the same mutex that notify() posts under, so runs still queued skip the
 * listener.
 */
#include "platform/audio/AudioListeners.h"

namespace tolvane {

AudioListenerID AudioListeners::add(AudioObjectID object, AudioProperty property, Executor& executor,
                                    AudioSystem::Listener listener) {
    auto watch = std::make_shared<Watch>();
    watch->listener = std::move(listener);
    std::lock_guard lock(mutex_);
    const auto id = nextID_++;
    registrations_.emplace(Key{object, property}, Registration{id, &executor, std::move(watch)});
    return id;
}

AudioStatus AudioListeners::remove(AudioObjectID object, AudioProperty property, AudioListenerID listener) {
    // Taking the mutex also waits out a notify() that may be posting to this listener's executor.
    std::lock_guard lock(mutex_);
    auto [found, end] = registrations_.equal_range(Key{object, property});
    // Several listeners may watch one key, so this scans them for the matching id.
    while (found != end && found->second.id != listener)
        ++found;
    if (found == end)
        return audioBadObject;
    found->second.watch->live.store(false);
    registrations_.erase(found);
    return audioNoError;
}

void AudioListeners::notify(AudioObjectID object, AudioProperty property) {
    std::lock_guard lock(mutex_);
    auto [found, end] = registrations_.equal_range(Key{object, property});
    for (; found != end; ++found)
        found->second.executor->post([watch = found->second.watch] {
            if (watch->live.load())
                watch->listener();
        });
}

std::size_t AudioListeners::size() const {
    std::lock_guard lock(mutex_);
    return registrations_.size();
}

} // namespace tolvane
