/*
 * Turns model data into the inspector's display values: the source rows with their check mark and
 * reasons, the channel pairs, the detect button's title and the take's statistics lines. All of
 * them are pure functions that return Qt strings, with no widgets and no shared state.
 */
#include "ui/inspector/InspectorContent.h"

#include "model/ClockText.h"
#include "support/Decibels.h"
#include "support/NumberFormat.h"

#include <cmath>

namespace tolvane {
namespace {

// Joins the parts with commas. An empty list gives an empty string, which the row button draws as
// no reasons line.
QString joined(const std::vector<std::string>& parts) {
    QString text;
    for (const auto& part : parts) {
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += QString::fromStdString(part);
    }
    return text;
}

QString number(std::int64_t value) {
    return QString::number(static_cast<qlonglong>(value));
}

/** As printf's "%+.4f%%" writes it in the C locale. */
QString drift(double percent) {
    // For example, 0.0123 becomes +0.0123%; for a value with its sign bit set, no plus is added,
    // and any minus comes from fixed itself.
    const std::string digits = NumberFormat::fixed(percent, 4);
    return QString::fromStdString((std::signbit(percent) ? "" : "+") + digits + "%");
}

} // namespace

std::vector<InspectorContent::SourceRow>
InspectorContent::sourceRows(const std::vector<RankedSource>& sources,
                             const std::optional<SourceRef>& selected) {
    std::vector<SourceRow> rows;
    for (const auto& source : sources) {
        const auto& ref = source.observation.ref;
        // Only the row whose ref equals the selection is chosen; its name gains a check mark
        // prefix.
        const bool chosen = selected && *selected == ref;
        const QString name = QString::fromStdString(source.observation.name);
        rows.push_back(
            {ref, chosen ? QStringLiteral("\u2713 ") + name : name, chosen, joined(source.reasons)});
    }
    return rows;
}

std::vector<InspectorContent::ChannelOption> InspectorContent::channelOptions(std::int64_t channelCount) {
    std::vector<ChannelOption> options;
    if (channelCount < 3)
        return options;
    // Pairs start at the odd channels and step by two.
    for (std::int64_t first = 1; first < channelCount; first += 2)
        options.push_back({first, number(first) + QStringLiteral(" and ") + number(first + 1)});
    return options;
}

QString InspectorContent::detectTitle(bool detecting) {
    return detecting ? QStringLiteral("Listening\u2026") : QStringLiteral("Detect Again");
}

std::vector<InspectorContent::StatsRow> InspectorContent::statsRows(const CaptureStats& stats) {
    // With no gaps, the lost frame count is not shown, only "nothing".
    const QString lost = stats.discontinuities == 0
                             ? QStringLiteral("nothing")
                             : number(stats.lostFrames) + QStringLiteral(" frames in ") +
                                   number(stats.discontinuities) + QStringLiteral(" gaps");
    // A missing write-error count shows as 0.
    return {
        {QStringLiteral("Audio"), QString::fromStdString(clockText(stats.seconds()))},
        {QStringLiteral("Lost on the way in"), lost},
        {QStringLiteral("Failed disk writes"), number(stats.writeErrors.value_or(0))},
        {QStringLiteral("Clock drift"), drift(stats.deviationPercent())},
        {QStringLiteral("Highest peak"),
         QString::fromStdString(Decibels::text(stats.peakDB())) + QStringLiteral(" dB")},
    };
}

} // namespace tolvane
