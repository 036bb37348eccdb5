#pragma once

#include "support/Iso8601.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace tolvane {

/**
    The deck's time readout as values: the elapsed time of the running take (from its start to
    `now`) or the playback position, as "MM:SS" with tenths under an hour and "H:MM:SS" beyond,
    lit in chalk while a take runs or plays and grey otherwise. The readout refreshes ten times a
    second while a take runs and once a minute otherwise. A plain value made by of().
*/
struct DeckClock {
    static constexpr double recordingPeriod = 0.1;
    static constexpr double idlePeriod = 60;
    static constexpr double dimmedOpacity = 0.45;

    double seconds = 0; ///< shown, never negative
    bool lit = false;
    bool playing = false;
    QString digits;                ///< "05:07", "1:02:03"
    std::optional<QString> tenths; ///< ".3", only under an hour
    double digitSize = 0;          ///< the nominal size, or 0.84 of it from an hour on
    double size = 0;               ///< the nominal digit size
    bool dimmed = false;

    static DeckClock of(std::optional<SystemTime> since, std::optional<double> position, double size,
                        bool dimmed, SystemTime now);

    /** Seconds between refreshes: 0.1 while a take runs, else 60. */
    static double refreshPeriod(std::optional<SystemTime> since) {
        return since ? recordingPeriod : idlePeriod;
    }

    QColor colour() const;
    QColor tenthsColour() const;
    /** The spoken time, always with hours: "0:05:07". */
    QString accessibilityLabel() const;
};

/**
    The digits' roll: each character cell, known by its place in the text, keeps the character it
    showed before its last change and when that happened, so a new character rises in from below
    while the old one leaves through the top, on a spring of response 0.22 s and damping 0.85.
    Time is monotonic seconds. GUI thread only.
*/
class DeckClockRoll {
public:
    static constexpr double response = 0.22;
    static constexpr double damping = 0.85;
    /** By then the spring lies within a thousandth of its end. */
    static constexpr double duration = 0.3;

    struct Cell {
        QChar now;
        std::optional<QChar> before;
        double changedAt = 0;
    };

    /** Takes the text shown at `time`; cells whose character changed start rolling. */
    void show(const QString& digits, double time);
    const std::vector<Cell>& cells() const { return cells_; }

    /** How far cell `index`'s roll has come at `time`: 0 to 1, a little beyond on the overshoot. */
    double progress(std::size_t index, double time) const;
    /** A roll is under way at `time`. */
    bool rolling(double time) const;

    /** The spring's way from 0 to 1 after `elapsed` seconds. */
    static double spring(double elapsed);

private:
    std::vector<Cell> cells_;
};

} // namespace tolvane
