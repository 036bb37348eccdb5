/*
 * Follows one recording stream through connecting, confirming and recording, based on server
 * events passed in by the caller. start() and connected() enter confirming and return true when a
 * check of the target should be run. The answer comes back through checked(), which moves on to
 * connecting or recording, or refuses. The other events refuse the stream before it records and
 * call lose() with a reason once it is recording.
 */
#include "platform/audio/pulse/PulseRecordGuard.h"

namespace tolvane {

PulseRecordGuard::PulseRecordGuard(std::string source, std::optional<std::uint32_t> sinkInput)
    : source_(std::move(source)), sinkInput_(sinkInput) {}

bool PulseRecordGuard::start() {
    // Only the isTap() case confirms before connecting; otherwise start asks nothing and returns
    // false.
    if (!isTap())
        return false;
    state_ = State::confirming;
    return ask();
}

bool PulseRecordGuard::connected(const std::string& source, std::uint32_t index) {
    // Ignored in any state other than connecting.
    if (state_ != State::connecting)
        return false;
    connected_ = true;
    // The index is stored before the name check, so a later sourceRemoved for it still matches.
    sourceIndex_ = index;
    if (source != source_) {
        state_ = State::refused;
        return false;
    }
    // A stream that is not a tap records at once on the right source, without a check.
    if (!isTap()) {
        state_ = State::recording;
        return false;
    }
    // The application stream may have gone while the stream connected, and the server carried on
    // from the default source: only its answer now tells.
    state_ = State::confirming;
    return ask();
}

void PulseRecordGuard::moved(const std::string& source, std::uint32_t index) {
    if (source != source_) {
        if (state_ == State::recording)
            lose(Loss::elsewhere);
        else if (state_ == State::connecting || state_ == State::confirming)
            state_ = State::refused;
        return;
    }
    // On the same source under a new index, only the index is updated, so sourceRemoved keeps
    // matching.
    sourceIndex_ = index;
}

bool PulseRecordGuard::suspended(bool suspended) {
    // Asks again only on a suspend while recording with no check pending.
    if (!suspended || state_ != State::recording || checking_)
        return false;
    return ask();
}

void PulseRecordGuard::checked(bool found) {
    if (!checking_)
        return;
    checking_ = false;
    switch (state_) {
    case State::confirming:
        // If connected() has already run, a positive answer goes straight to recording; otherwise
        // the guard waits in connecting.
        state_ = !found ? State::refused : connected_ ? State::recording : State::connecting;
        break;
    case State::recording:
        if (!found)
            lose(Loss::targetGone);
        break;
    default:
        break;
    }
}

void PulseRecordGuard::sourceRemoved(std::uint32_t index) {
    if (sourceIndex_ != index)
        return;
    if (state_ == State::recording)
        // A tap's application stream may live on elsewhere; only a device's input is surely gone.
        lose(isTap() ? Loss::elsewhere : Loss::targetGone);
    else if (state_ == State::confirming)
        state_ = State::refused;
}

void PulseRecordGuard::sinkInputRemoved(std::uint32_t index) {
    if (sinkInput_ != index)
        return;
    if (state_ == State::recording)
        lose(Loss::targetGone);
    else if (state_ == State::connecting || state_ == State::confirming)
        state_ = State::refused;
}

void PulseRecordGuard::ended() {
    if (state_ == State::recording)
        lose(Loss::ended);
    else if (state_ == State::connecting || state_ == State::confirming)
        state_ = State::refused;
}

void PulseRecordGuard::lose(Loss why) {
    state_ = State::lost;
    loss_ = why;
    // Clearing checking_ makes checked() ignore an answer that is still on its way.
    checking_ = false;
}

bool PulseRecordGuard::ask() {
    // Returns true so start, connected and suspended can tell their caller to run a check.
    checking_ = true;
    return true;
}

} // namespace tolvane
