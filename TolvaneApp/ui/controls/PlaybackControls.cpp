/*
 * Turns the model's playback fields into plain face values for the playback bar and the
 * play-last-take button. Each of() is a pure function of its arguments, and the faces compare with
 * the defaulted ==.
 */
#include "ui/controls/PlaybackControls.h"

#include "ui/controls/ShortClockText.h"

namespace tolvane {

PlaybackBarFace PlaybackBarFace::of(bool paused, double position, double length) {
    PlaybackBarFace face;
    face.playLabel = paused ? QStringLiteral("Play") : QStringLiteral("Pause");
    face.playSymbol = paused ? Symbol::playFill : Symbol::pauseFill;
    // A length of 0 or less gives fraction 0 instead of dividing by it; position 15 of length 60
    // gives 0.25.
    face.fraction = length > 0 ? position / length : 0;
    face.positionText = QString::fromStdString(shortClockText(position) + " / " + shortClockText(length));
    return face;
}

PlayLastTakeFace PlayLastTakeFace::of(bool hasNewestTake, bool recording, bool starting) {
    const QString play = QStringLiteral("Play the last take on the deck");
    if (!hasNewestTake)
        return {false, 0.3, QStringLiteral("No take yet")};
    if (recording)
        return {false, 0.3, QStringLiteral("Stop the take first")};
    // While a take is starting, the button is disabled but keeps full opacity and the usual help
    // text.
    return {!starting, 1, play};
}

} // namespace tolvane
