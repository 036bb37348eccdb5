#include "platform/audio/AudioIOProcs.h"

#include <thread>

namespace tolvane {

AudioIOProcs::AudioIOProcs(Hooks hooks) : hooks_(std::move(hooks)) {}

AudioResult<AudioIOProcID> AudioIOProcs::create(AudioObjectID device, AudioIOProc proc, void* context) {
    if (!proc)
        return AudioResult<AudioIOProcID>::failure(audioIllegalOperation);
    std::lock_guard lock(mutex_);
    Entry* entry = nullptr;
    for (auto& candidate : entries_)
        if (candidate.device.load(std::memory_order_relaxed) == noAudioObject) {
            entry = &candidate;
            break;
        }
    if (!entry) {
        Entry* last = entries_.empty() ? nullptr : &entries_.back();
        entry = &entries_.emplace_back();
        // Published only once built; a delivery may be walking the chain right now.
        (last ? last->next : first_).store(entry, std::memory_order_release);
    }
    entry->id = nextID_++;
    // A delivery reads these only after seeing `started` set by start(), which publishes them.
    entry->proc.store(proc, std::memory_order_relaxed);
    entry->context.store(context, std::memory_order_relaxed);
    entry->device.store(device, std::memory_order_relaxed);
    return entry->id;
}

template <typename Change>
AudioStatus AudioIOProcs::changeProc(AudioObjectID device, AudioIOProcID proc, Change change) {
    std::lock_guard lock(mutex_);
    Entry* entry = find(device, proc);
    return entry ? change(*entry) : audioBadObject;
}

AudioStatus AudioIOProcs::start(AudioObjectID device, AudioIOProcID proc) {
    return changeProc(device, proc, [&](Entry& entry) {
        if (entry.started.load())
            return audioNoError;
        if (hooks_.deviceStarting && !anyStarted(device))
            if (const auto status = hooks_.deviceStarting(device, proc); status != audioNoError)
                return status;
        entry.started.store(true);
        return audioNoError;
    });
}

AudioStatus AudioIOProcs::stop(AudioObjectID device, AudioIOProcID proc) {
    return changeProc(device, proc, [&](Entry& entry) {
        halt(entry);
        return audioNoError;
    });
}

AudioStatus AudioIOProcs::destroy(AudioObjectID device, AudioIOProcID proc) {
    return changeProc(device, proc, [&](Entry& entry) {
        halt(entry);
        // Deliveries that look at the entry from now on find it stopped, whoever takes it next.
        entry.id = 0;
        entry.device.store(noAudioObject);
        entry.proc.store(nullptr);
        entry.context.store(nullptr);
        return audioNoError;
    });
}

std::size_t AudioIOProcs::deliver(AudioObjectID device, const AudioBufferList& input,
                                  const AudioTimeStamp& inputTime) noexcept {
    std::size_t ran = 0;
    for (Entry* entry = first_.load(std::memory_order_acquire); entry;
         entry = entry->next.load(std::memory_order_acquire)) {
        // Announced before looking: halt() clears `started` before it reads `delivering`, so either
        // it waits for this call or this call sees the procedure stopped. `started` is read before
        // the owner: once it reads true, the procedure that set it cannot be destroyed and its
        // entry handed on until this delivery leaves, so device, procedure and context are all
        // that one's. Read the other way round, the entry could change hands in between.
        entry->delivering.fetch_add(1);
        if (entry->started.load() && entry->device.load() == device) {
            entry->proc.load()(entry->context.load(), input, inputTime);
            ++ran;
        }
        entry->delivering.fetch_sub(1, std::memory_order_release);
    }
    return ran;
}

std::size_t AudioIOProcs::size() const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& entry : entries_)
        count += entry.id != 0 ? 1 : 0;
    return count;
}

bool AudioIOProcs::running(AudioObjectID device) const {
    std::lock_guard lock(mutex_);
    return anyStarted(device);
}

AudioIOProcs::Entry* AudioIOProcs::find(AudioObjectID device, AudioIOProcID proc) {
    if (proc == 0)
        return nullptr; // the id of every free entry
    for (auto& entry : entries_)
        if (entry.id == proc)
            return entry.device.load(std::memory_order_relaxed) == device ? &entry : nullptr;
    return nullptr;
}

bool AudioIOProcs::anyStarted(AudioObjectID device) const {
    for (const auto& entry : entries_)
        if (entry.device.load(std::memory_order_relaxed) == device &&
            entry.started.load(std::memory_order_relaxed))
            return true;
    return false;
}

void AudioIOProcs::halt(Entry& entry) {
    if (!entry.started.load())
        return;
    entry.started.store(false);
    // A call lasts one audio period at most, so yielding beats parking the thread.
    while (entry.delivering.load() != 0)
        std::this_thread::yield();
    const auto device = entry.device.load();
    if (hooks_.deviceStopped && !anyStarted(device))
        hooks_.deviceStopped(device);
}

} // namespace tolvane
