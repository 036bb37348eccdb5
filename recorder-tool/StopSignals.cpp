/*
 * Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and opens a non-blocking signalfd for
 * them, so a waiting signal is read as data instead of running a handler.
 */
#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <system_error>

namespace tolvane {

StopSignals::StopSignals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // A closed terminal (scripts/run) ends the take whole instead of killing it mid-write.
    sigaddset(&stops, SIGHUP);
    // Blocking must come first, because a signal that is not blocked takes its default action and
    // never reaches the descriptor.
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &stops, nullptr); error != 0)
        throw std::system_error(error, std::generic_category(), "cannot block SIGINT, SIGTERM and SIGHUP");
    descriptor_.reset(::signalfd(-1, &stops, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!descriptor_)
        throw std::system_error(errno, std::generic_category(), "cannot watch SIGINT, SIGTERM and SIGHUP");
}

int StopSignals::take() {
    signalfd_siginfo info{};
    const ssize_t got = ::read(descriptor_.get(), &info, sizeof info);
    // The descriptor is non-blocking, so nothing waiting, or a short read, yields 0.
    return got == static_cast<ssize_t>(sizeof info) ? static_cast<int>(info.ssi_signo) : 0;
}

} // namespace tolvane
