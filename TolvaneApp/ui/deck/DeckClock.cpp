/*
 * Works out what the deck's clock shows and tracks how its digits roll. DeckClock::of takes the
 * elapsed time from a playback position or a recording start and formats it as MM:SS with a tenths
 * digit below an hour, or as H:MM:SS from an hour on; the colour methods read its lit and playing
 * flags. DeckClockRoll keeps each character cell with its previous character and the time it
 * changed, so the drawing code can ask each cell's spring-driven progress and whether any roll is
 * still running.
 */
#include "ui/deck/DeckClock.h"

#include "model/ClockText.h"
#include "ui/paint/Spring.h"
#include "ui/style/Palette.h"

#include <chrono>
#include <cmath>

namespace tolvane {
namespace {

QString twoDigits(long long value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

DeckClock DeckClock::of(std::optional<SystemTime> since, std::optional<double> position, double size,
                        bool dimmed, SystemTime now) {
    DeckClock clock;
    double t = 0;
    // A position wins over a start time; with neither the clock reads 0 and is unlit.
    if (position)
        t = *position;
    else if (since)
        t = std::chrono::duration<double>(now - *since).count();
    // Written as !(t > 0) so NaN, negatives and zero all become 0.
    if (!(t > 0))
        t = 0;
    clock.seconds = t;
    clock.lit = since.has_value() || position.has_value();
    clock.playing = position.has_value();
    clock.size = size;
    clock.dimmed = dimmed;
    if (t < 3600) {
        // t = 125.37 gives the digits "02:05" and the tenths ".3".
        const auto s = static_cast<int>(t);
        clock.digits = twoDigits(s / 60) + QLatin1Char(':') + twoDigits(s % 60);
        clock.tenths = QLatin1Char('.') + QString::number(static_cast<long long>(t * 10) % 10);
        clock.digitSize = size;
    } else {
        // From an hour on the deck shows the clocks' own "H:MM:SS".
        clock.digits = QString::fromStdString(clockText(t));
        // The longer text is drawn at 0.84 of the size, with no tenths.
        clock.digitSize = size * 0.84;
    }
    return clock;
}

QColor DeckClock::colour() const {
    return lit ? Palette::chalk() : Palette::grey();
}

QColor DeckClock::tenthsColour() const {
    if (!lit)
        return Palette::grey();
    return playing ? Palette::lime() : Palette::red();
}

QString DeckClock::accessibilityLabel() const {
    return QString::fromStdString(clockText(seconds));
}

void DeckClockRoll::show(const QString& digits, double time) {
    const auto count = static_cast<std::size_t>(digits.size());
    // A change of length, as when the hours appear, resizes the cells; cells that remain keep
    // their characters and times.
    if (count != cells_.size())
        cells_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        Cell& cell = cells_[i];
        const QChar now = digits[static_cast<qsizetype>(i)];
        if (cell.now == now)
            continue;
        // A cell that is new shows its character at once; one that changes rolls.
        cell.before = cell.now.isNull() ? std::nullopt : std::optional<QChar>(cell.now);
        cell.now = now;
        cell.changedAt = time;
    }
}

double DeckClockRoll::spring(double elapsed) {
    if (elapsed <= 0)
        return 0;
    if (elapsed >= duration)
        return 1;
    return springPosition(response, damping, elapsed);
}

double DeckClockRoll::progress(std::size_t index, double time) const {
    const Cell& cell = cells_.at(index);
    // A cell with no earlier character counts as finished.
    if (!cell.before)
        return 1;
    return spring(time - cell.changedAt);
}

bool DeckClockRoll::rolling(double time) const {
    // True while any cell that changed from an earlier character is less than duration past its
    // change.
    for (const Cell& cell : cells_)
        if (cell.before && time - cell.changedAt < duration)
            return true;
    return false;
}

} // namespace tolvane
