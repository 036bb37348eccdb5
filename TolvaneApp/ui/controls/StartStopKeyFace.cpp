/*
 * Maps a deck state to the key's caption, lamp colour and opacity, help text and accessible name,
 * tested in order: playing, recording, no source, and every other state as ready to record.
 */
#include "ui/controls/StartStopKeyFace.h"

#include "ui/style/Palette.h"

namespace tolvane {
namespace {

const QString startStop = QStringLiteral("START \u00B7 STOP");
const QString hotKey = QStringLiteral("Ctrl+Alt+Super+R");

} // namespace

StartStopKeyFace StartStopKeyFace::of(const DeckState& state) {
    if (state.is<DeckState::Playing>())
        return {startStop, Palette::lime(), 1, QStringLiteral("Stop playback"),
                QStringLiteral("Stop playback")};
    // Only the recording and record faces name the hot key in their help text.
    if (state.is<DeckState::Recording>())
        return {startStop, Palette::red(), 1, QStringLiteral("Stop and save the take (%1)").arg(hotKey),
                QStringLiteral("Stop recording")};
    if (state.is<DeckState::NoSource>())
        return {QStringLiteral("SETUP"), Palette::lime(), 1, QStringLiteral("Set up your source"),
                QStringLiteral("Open setup")};
    // An unlit lamp: the key records, but nothing runs yet.
    return {startStop, Palette::red(), 0.25, QStringLiteral("Record (%1)").arg(hotKey),
            QStringLiteral("Record")};
}

} // namespace tolvane
