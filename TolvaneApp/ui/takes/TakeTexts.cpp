/*
 * Formats take data as display strings for the cards and the list. Counts, durations, byte sizes
 * and sample rates come out in one fixed English form, while dates go through LocalDates. summary
 * builds on duration, and detailLine on byteCount and sampleRate. Takes dated Take::distantPast
 * and unusable rates read as dash.
 */
#include "ui/takes/TakeTexts.h"

#include "support/NumberFormat.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace tolvane::TakeTexts {
namespace {

bool undated(SystemTime created) {
    return created == Take::distantPast;
}

/** `value` with at most `decimals` digits after the point, trailing zeros dropped: 1.20 → "1.2". */
QString trimmed(double value, int decimals) {
    QString text = QString::fromStdString(NumberFormat::fixed(value, decimals));
    // Zeros are stripped only after a decimal point, so "100" stays as it is and "1.00" becomes
    // "1".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

QString summary(const std::vector<Take>& takes) {
    double total = 0;
    for (const Take& take : takes)
        total += take.seconds;
    // For example, takes of 1800 s and 2100 s total 3900 s, which reads "2 TAKES, 1 HR, 5 MIN".
    const QString count = QString::number(static_cast<qulonglong>(takes.size()));
    return count + (takes.size() == 1 ? QStringLiteral(" TAKE, ") : QStringLiteral(" TAKES, ")) +
           duration(total).toUpper();
}

QString duration(double seconds) {
    // NaN, negative and absurd totals read as nothing rather than as undefined conversions.
    const double minutes =
        std::isfinite(seconds) && seconds > 0 ? std::min(std::floor(seconds / 60 + 0.5), 1e15) : 0;
    const auto whole = static_cast<std::int64_t>(minutes);
    QStringList parts;
    if (whole >= 60)
        parts << QString::number(whole / 60) + QStringLiteral(" hr");
    // Minutes show when they are nonzero or the whole is zero, so 120 minutes read "2 hr" alone
    // and zero reads "0 min".
    if (whole % 60 != 0 || whole == 0)
        parts << QString::number(whole % 60) + QStringLiteral(" min");
    return parts.join(QStringLiteral(", "));
}

QString cardDate(SystemTime created, const DateStyle& style) {
    return undated(created) ? dash : LocalDates::withFields(created, "EEEdMMM", style).toUpper();
}

QString cardTime(SystemTime created, const DateStyle& style) {
    return undated(created) ? dash : LocalDates::timeOfDay(created, style);
}

QString listTitle(SystemTime created, const DateStyle& style) {
    return undated(created) ? dash : LocalDates::withFields(created, "MMMdjm", style);
}

QString byteCount(std::int64_t bytes) {
    if (bytes <= 0)
        return QStringLiteral("Zero KB");
    if (bytes == 1)
        return QStringLiteral("1 byte");
    // Sizes below 1000 bytes are counted exactly; from 1000 up they are in decimal thousands.
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" bytes");
    // Kilobytes whole, megabytes to one place, larger units to two.
    constexpr std::array<const char*, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    for (;;) {
        const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
        const double factor = std::pow(10.0, decimals);
        // Rounds at the unit's precision before choosing the unit, so a value that rounds up to
        // 1000 moves on. For example, 999999 bytes is 999.999 KB, rounds to 1000 KB, and becomes
        // 0.999999 MB, which rounds to 1.0 and prints "1 MB". EB is the last unit, so values never
        // move past it.
        const double rounded = std::nearbyint(value * factor) / factor;
        if (rounded >= 1000 && unit + 1 < units.size()) {
            value /= 1000;
            ++unit;
            continue;
        }
        return trimmed(rounded, decimals) + u' ' + QLatin1String(units[unit]);
    }
}

QString sampleRate(double hertz) {
    // 2^63 is the first double past the 64-bit range; NaN fails both tests.
    if (!(hertz > -9223372036854775808.0 && hertz < 9223372036854775808.0))
        return dash;
    return QString::number(static_cast<qlonglong>(std::trunc(hertz)));
}

QString detailLine(const Take& take) {
    const QString rate = sampleRate(take.sampleRate);
    // The result is compared with dash to decide whether to add the unit, so a missing rate shows
    // the dash alone.
    return byteCount(take.bytes) + QStringLiteral(", ") +
           (rate == dash ? dash : rate + QStringLiteral(" Hz"));
}

} // namespace tolvane::TakeTexts
