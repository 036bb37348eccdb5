#pragma once

#include <QColor>

namespace tolvane {

/**
    The nine fixed colours every view draws with, opaque sRGB. Each is made once, on first use,
    and shared until the process ends; reading them is safe from any thread.
*/
struct Palette {
    /** Near-black tone of the waveform strip, the inspector, the advanced layout and the take cards. */
    static const QColor& ink();
    /** Second dark tone: keys, scrubber, tone arm, take cards. */
    static const QColor& panel();
    /** Primary light text. */
    static const QColor& chalk();
    /** Levels below -10 dB. */
    static const QColor& green();
    /** Levels from -10 dB; the target zone. */
    static const QColor& lime();
    /** Levels from -3 dB; warnings. */
    static const QColor& amber();
    /** Levels from -0.5 dB; clipping, recording, blockers. */
    static const QColor& red();
    /** Secondary text, silence, unlit digits. */
    static const QColor& grey();
    /** The darkest face colour. */
    static const QColor& plate();
};

} // namespace tolvane
