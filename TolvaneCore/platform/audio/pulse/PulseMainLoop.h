#pragma once

struct pa_threaded_mainloop;
struct pa_mainloop_api;

namespace tolvane {

/**
    libpulse's threaded main loop: one thread of its own on which every libpulse callback runs,
    with the loop's lock held. Other threads touch libpulse objects only while they hold a Lock,
    and never wait for the server while holding it. The loop's thread must never block: what it
    learns it hands on at once.

    The thread runs from construction until stop() or the destructor, neither of which may be
    called from the loop's own thread. When libpulse cannot make a loop, valid() is false and
    everything built on it has no sound server. Not copyable.
*/
class PulseMainLoop {
public:
    PulseMainLoop();
    ~PulseMainLoop();
    PulseMainLoop(const PulseMainLoop&) = delete;
    PulseMainLoop& operator=(const PulseMainLoop&) = delete;

    bool valid() const { return loop_ != nullptr; }
    pa_mainloop_api* api() const;
    /** Ends the thread once the callback under way has returned; no callback runs after. Idempotent. */
    void stop();

    /** Holds the loop's lock, so no callback runs meanwhile. Recursive. */
    class Lock {
    public:
        explicit Lock(PulseMainLoop& loop);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

private:
    pa_threaded_mainloop* loop_ = nullptr;
    bool running_ = false;
};

} // namespace tolvane
