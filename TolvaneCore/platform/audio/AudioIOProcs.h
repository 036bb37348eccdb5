#pragma once

#include "platform/audio/AudioBufferList.h"
#include "platform/audio/AudioObject.h"
#include "platform/audio/AudioResult.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tolvane {

/**
    The I/O procedures of one audio system, kept so that the backend's audio thread can run them
    without a lock or an allocation while AudioSystem's promise holds: once stop() or destroy()
    has returned, no call of the procedure runs any more and none will start.

    A backend owns one table and forwards createIOProc(), startDevice(), stopDevice() and
    destroyIOProc() to it after its own checks (a live device to start, say). Those control calls
    come from any thread, serialise on the table's mutex and may allocate. deliver() is the audio
    side: it runs a device's started procedures using atomics only. Deliveries to different
    devices may run at once on different threads; those to one device come from one thread at a
    time, since a procedure is not made to run twice at once. stop() and destroy() wait, yielding
    and holding the mutex, until every call of the procedure already under way has returned, so
    neither may be called from inside a procedure (it would wait for itself).

    The backend learns when a device needs its input through the hooks given at construction:
    `deviceStarting` runs before the first started procedure of a device starts, is told which
    procedure that is (whose needs then shape the device's input), and a failure it returns leaves
    the procedure stopped and becomes start()'s answer; `deviceStopped` runs once
    the last started procedure of a device has been stopped or destroyed and no call of it runs.
    They run on the controlling thread with the table's mutex held, so the switches never overlap;
    they may wait for the audio thread, since deliver() never takes that mutex, but must not call
    back into the table.

    Ids are never 0 and never given twice. A destroyed procedure's entry is kept for reuse, never
    freed while the table lives, so a delivery walking the table never meets freed memory; the
    table must outlive every deliver() call. Not copyable.
*/
class AudioIOProcs {
public:
    struct Hooks {
        std::function<AudioStatus(AudioObjectID device, AudioIOProcID proc)> deviceStarting;
        std::function<void(AudioObjectID device)> deviceStopped;
    };

    AudioIOProcs() = default;
    explicit AudioIOProcs(Hooks hooks);
    AudioIOProcs(const AudioIOProcs&) = delete;
    AudioIOProcs& operator=(const AudioIOProcs&) = delete;

    /** A new stopped procedure of the device; audioIllegalOperation without a procedure. */
    AudioResult<AudioIOProcID> create(AudioObjectID device, AudioIOProc proc, void* context);
    /** Starting a started procedure succeeds and changes nothing. */
    AudioStatus start(AudioObjectID device, AudioIOProcID proc);
    /** Stopping a stopped procedure succeeds and changes nothing. */
    AudioStatus stop(AudioObjectID device, AudioIOProcID proc);
    /** Stops the procedure if it runs, then forgets it. */
    AudioStatus destroy(AudioObjectID device, AudioIOProcID proc);
    // Each of the three gives audioBadObject when `proc` is not a procedure of `device`.

    /**
        Runs the device's started procedures, in the order they were created, with this input;
        gives how many ran. Never locks, allocates or blocks beyond the procedures themselves.
    */
    std::size_t deliver(AudioObjectID device, const AudioBufferList& input,
                        const AudioTimeStamp& inputTime) noexcept;

    /** The procedures created and not destroyed. */
    std::size_t size() const;
    /** True while any procedure of the device is started. */
    bool running(AudioObjectID device) const;

private:
    // The fields the audio side reads are atomic; deliver() says in which order they are read so
    // that an entry handed to a new procedure is never half seen.
    struct Entry {
        std::atomic<AudioObjectID> device{noAudioObject}; ///< noAudioObject: free for reuse
        std::atomic<AudioIOProc> proc{nullptr};
        std::atomic<void*> context{nullptr};
        std::atomic<bool> started{false};
        std::atomic<unsigned> delivering{0}; ///< deliveries looking at this entry right now
        std::atomic<Entry*> next{nullptr};
        AudioIOProcID id = 0; ///< only under mutex_
    };

    /** Runs `change` on the procedure under mutex_; audioBadObject when it is not the device's. */
    template <typename Change>
    AudioStatus changeProc(AudioObjectID device, AudioIOProcID proc, Change change);

    // Each needs mutex_ held.
    Entry* find(AudioObjectID device, AudioIOProcID proc);
    bool anyStarted(AudioObjectID device) const;
    /**
        Stops a started entry, returns once no delivery is inside its procedure, and tells the
        backend when that was the device's last.
    */
    void halt(Entry& entry);

    Hooks hooks_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_; // a deque: entries never move
    std::atomic<Entry*> first_{nullptr};
    AudioIOProcID nextID_ = 1;
};

} // namespace tolvane
