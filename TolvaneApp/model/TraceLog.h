#pragma once

#include "model/ports/Environment.h"
#include "model/ports/TraceSink.h"
#include "support/Clock.h"

#include <string>
#include <string_view>

namespace tolvane {

/**
    The opt-in diagnostic trace: while the environment variable TOLVANE_TRACE is present (any value,
    an empty one too; asked on every call) each message goes, with access tokens and client secrets
    masked, to the system log and as one line to the trace file: the UTC time to the second, a
    space, the message and a line feed. Without the variable the message is never even made: trace()
    takes a callable that produces it, called at most once. Control characters in the message (a
    line feed, an escape sequence in a link) and bytes that are not UTF-8 are written as escapes,
    so every event stays one line of text and nothing in it drives the terminal that shows the
    file. Nothing is reported, retried or queued. Called on the executor; keeps no state of its
    own.
*/
class TraceLog {
public:
    static constexpr std::string_view switchName = "TOLVANE_TRACE";

    TraceLog(const Environment& environment, TraceSink& sink, const Clock& clock)
        : environment_(environment), sink_(sink), clock_(clock) {}

    template <class MakeMessage>
    void trace(MakeMessage&& makeMessage) const {
        if (!environment_.has(switchName))
            return;
        write(makeMessage());
    }

    /** The file's line for a message already masked: "2026-09-19T21:04:05Z message\n". */
    static std::string line(SystemTime time, std::string_view text);
    /**
        The text with each control character written as an escape: "\n", "\r", "\t", "\x1b" for
        the other C0 controls and DEL, "\u009b" for the C1 controls; each byte that is not part of
        UTF-8 as "\xff"; a backslash becomes "\\", so no text reads as another one.
    */
    static std::string printable(std::string_view text);

private:
    void write(std::string_view message) const;

    const Environment& environment_;
    TraceSink& sink_;
    const Clock& clock_;
};

} // namespace tolvane
