/*
 * Owns a libpulse threaded main loop, started on construction and freed by the destructor after
 * stop. A Lock made on a loop that failed to start does nothing.
 */
#include "platform/audio/pulse/PulseMainLoop.h"

#include <pulse/thread-mainloop.h>

namespace tolvane {

PulseMainLoop::PulseMainLoop() : loop_(pa_threaded_mainloop_new()) {
    if (!loop_)
        return;
    pa_threaded_mainloop_set_name(loop_, "tolvane-pulse");
    running_ = pa_threaded_mainloop_start(loop_) == 0;
    // When the start fails, the loop is freed and nulled, so valid() reports false.
    if (!running_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseMainLoop::~PulseMainLoop() {
    stop();
    if (loop_)
        pa_threaded_mainloop_free(loop_);
}

pa_mainloop_api* PulseMainLoop::api() const {
    return loop_ ? pa_threaded_mainloop_get_api(loop_) : nullptr;
}

void PulseMainLoop::stop() {
    if (running_)
        pa_threaded_mainloop_stop(loop_);
    // Cleared even when nothing ran, so calling stop again, or the destructor after it, does not
    // stop the loop twice.
    running_ = false;
}

PulseMainLoop::Lock::Lock(PulseMainLoop& loop) : loop_(loop.loop_) {
    if (loop_)
        pa_threaded_mainloop_lock(loop_);
}

PulseMainLoop::Lock::~Lock() {
    if (loop_)
        pa_threaded_mainloop_unlock(loop_);
}

} // namespace tolvane
