/*
 * Turns a DeckState into its one word and the two facts the motion needs. The visitor takes every
 * alternative of the variant, so a state added without a word fails to compile.
 */
#include "ui/deck/DeckStateDisplay.h"

#include "support/Overloaded.h"

namespace tolvane {

QString DeckStateDisplay::caption(const DeckState& state) {
    return std::visit(Overloaded{
                          [](const DeckState::Recording&) { return QStringLiteral("REC"); },
                          [](const DeckState::Playing& playing) {
                              // A paused take keeps the Playing state; only this flag changes its
                              // word.
                              return playing.paused ? QStringLiteral("PAUSED") : QStringLiteral("PLAYBACK");
                          },
                          [](const DeckState::NoSource&) { return QStringLiteral("SETUP"); },
                          [](const DeckState::Listening&) { return QStringLiteral("LISTENING"); },
                          [](const DeckState::Ready&) { return QStringLiteral("READY"); },
                          [](const DeckState::Starting&) { return QStringLiteral("STARTING"); },
                      },
                      state.value);
}

// Only recording, or playing and not paused, turns the platter; Starting, Listening, Ready and the
// rest stand still.
bool DeckStateDisplay::isSpinning(const DeckState& state) {
    if (const auto* playing = std::get_if<DeckState::Playing>(&state.value))
        return !playing->paused;
    return state.is<DeckState::Recording>();
}

// Paused playback still counts as arm down, so the trace stays on the record while isSpinning says
// the platter has stopped.
bool DeckStateDisplay::isArmDown(const DeckState& state) {
    return state.is<DeckState::Recording>() || state.is<DeckState::Playing>();
}

} // namespace tolvane
