#pragma once

#include "model/DeckState.h"
#include "model/MeterLevels.h"
#include "ui/deck/DeckClock.h"
#include "ui/paint/DrawList.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tolvane {

/** The words of the deck's press area for one state. */
struct DeckPressTexts {
    QString caption;        ///< the state's word
    QString hoveredCaption; ///< what pressing does, under the pointer
    QString accessibilityLabel;
    QString helpText; ///< the tooltip
};

/** What stands before the caption: the play or pause symbol while a take plays, else a square or a dot. */
enum class DeckPressIcon { play, pause, square, dot };

/** What the press area shows for one frame. */
struct DeckPressFrame {
    DeckState state;
    MeterLevels levels;
    double size = 0;  ///< the deck's d; the area is 0.38d square
    double hover = 0; ///< 0 away, 1 under the pointer, between while the change eases
    DeckClock clock;
    const DeckClockRoll* roll = nullptr; ///< the digits' roll, none to show them still
    double time = 0;                     ///< monotonic seconds, for the roll
};

/**
    What a frame of the press area draws, as a few values: two frames that look alike draw the same
    list, so a host need not build and compare the lists for the many frames that change nothing.
*/
struct DeckPressLook {
    QString caption;
    QString hoveredCaption;
    DeckPressIcon icon = DeckPressIcon::dot;
    std::size_t stateKind = 0;
    QString peak;
    bool clipped = false;
    double size = 0;
    double hover = 0;
    QString digits;
    std::optional<QString> tenths;
    bool lit = false;
    bool playing = false;
    bool dimmed = false;
    double clockSize = 0;
    double digitSize = 0;
    std::vector<std::pair<QChar, double>> rolling; ///< each cell's character before and how far its roll came

    bool operator==(const DeckPressLook&) const = default;
};

/**
    The deck's circular press area: what it says per state (the caption and the invitation under
    the pointer, the accessibility label and the help text), its state icon, the peak readout, and
    the column it draws (icon and caption, the clock, the peak) in its own 0.38d × 0.38d square.
    Pure functions of their arguments.
*/
namespace DeckPress {

/** The hot key as Linux writes it, named in the help texts of the take. */
inline constexpr const char* hotKey = "Ctrl+Alt+Super+R";

DeckPressTexts texts(const DeckState& state);
DeckPressIcon icon(const DeckState& state);
/** "CLIPPED", "NO SIGNAL" or "PEAK -7.3 dB" for the louder held peak. */
QString peakReadout(const MeterLevels& levels);
/** Caption and peak sizes: 0.027 and 0.025 of the deck, never below 9. */
double captionSize(double size);
double peakSize(double size);
/** The clock's nominal size: 0.115 of the deck. */
double clockSize(double size);

/** The press area's own side: twice the hub's radius. */
double side(double size);

DrawList draw(const DeckPressFrame& frame);
DeckPressLook look(const DeckPressFrame& frame);
/** The clock alone, its row's top-left corner at `origin`; its width is clockWidth(). */
DrawList drawClock(const DeckClock& clock, const DeckClockRoll* roll, double time, QPointF origin,
                   double opacity);
double clockWidth(const DeckClock& clock);

} // namespace DeckPress
} // namespace tolvane
