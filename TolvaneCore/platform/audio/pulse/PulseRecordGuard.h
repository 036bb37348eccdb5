#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

/**
    Whether a record stream still records what it was asked for: one source, or one application
    stream off its sink's monitor. PulseAudio ends such a stream when what it records goes away.
    PipeWire may instead carry it on from the default source, saying so only in what it reports
    around it: the application stream or the source removed, the stream moved or suspended, the
    stream running on another source than the one asked for.

    PulseRecordStream tells the guard everything the server reports about the stream and its
    target, asks the server whether the target is still there whenever the guard wants to know
    (the calls that answer true), and passes audio on only while delivering() holds. Audio that
    came while the guard waited for an answer is passed on once the target is found, or dropped
    with the stream.

    For a tap the application stream is looked for before the stream connects and again once it
    runs; a stream that connects to anything but the source asked for is refused. Once recording,
    the first sign of another source ends it for good. A suspend alone is no such sign (PipeWire
    suspends what is idle), but holds the audio back until the target is found again.

    A plain value for one stream's life; not thread-safe (the stream calls it on the loop's thread).
*/
class PulseRecordGuard {
public:
    enum class State {
        confirming, ///< a tap's application stream is looked for, before connecting or once running
        connecting,
        recording,
        refused, ///< it never recorded: what it was asked for is not there, or the server said no
        lost,    ///< it recorded, and records no more
    };
    enum class Loss {
        ended,      ///< the server ended the stream
        targetGone, ///< the source, or the tapped application stream, is gone
        elsewhere,  ///< the stream records from somewhere else now, or may
    };

    /** Guards recording `source`; with `sinkInput`, only what that application stream plays. */
    PulseRecordGuard(std::string source, std::optional<std::uint32_t> sinkInput);

    State state() const { return state_; }
    /** Why it was lost; meaningful in State::lost only. */
    Loss loss() const { return loss_; }
    bool delivering() const { return state_ == State::recording && !checking_; }
    bool isTap() const { return sinkInput_.has_value(); }
    std::optional<std::uint32_t> sinkInput() const { return sinkInput_; }
    /** The source the stream runs on, once connected. */
    std::optional<std::uint32_t> sourceIndex() const { return sourceIndex_; }

    /** Before connecting; true when the target must be looked for first. */
    bool start();
    /** The server runs the stream, on the source it names; true when the target must be looked for. */
    bool connected(const std::string& source, std::uint32_t index);
    /** The server reports the stream on another source, or on the same one again. */
    void moved(const std::string& source, std::uint32_t index);
    /** True when the target must be looked for now. */
    bool suspended(bool suspended);
    /** The answer to the last question: whether the target is there. */
    void checked(bool found);
    void sourceRemoved(std::uint32_t index);
    void sinkInputRemoved(std::uint32_t index);
    /** The server ended the stream, or refused it. */
    void ended();

private:
    void lose(Loss why);
    bool ask();

    std::string source_;
    std::optional<std::uint32_t> sinkInput_;
    std::optional<std::uint32_t> sourceIndex_;
    State state_ = State::connecting;
    Loss loss_ = Loss::ended;
    bool connected_ = false;
    bool checking_ = false;
};

} // namespace tolvane
