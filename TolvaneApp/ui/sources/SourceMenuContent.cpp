/*
 * Turns the model's state into the source menu's value in two steps. SourceMenuInput::of() copies
 * the needed fields from the model, and SourceMenuContent::of() derives every text, the entries
 * and the channel pairs from that copy alone. Because the second step reads nothing else, equal
 * inputs give equal content, and the menu uses that equality to skip updates.
 */
#include "ui/sources/SourceMenuContent.h"

#include "model/AppModel.h"

#include <QStringList>

namespace tolvane {

SourceMenuInput SourceMenuInput::of(const AppModel& model) {
    return {model.sources(),
            model.recorder().has_value(),
            model.detecting(),
            model.selected().has_value(),
            model.selectionIsManual(),
            model.sourceName(),
            model.sourceChannelCount(),
            model.selectedFirstChannel()};
}

QString sourceCaption(const SourceMenuInput& input) {
    // The order decides which caption wins: detecting comes before recording, so detecting during
    // a take reads "Listening…".
    if (input.detecting)
        return QStringLiteral("Listening\u2026");
    if (input.recording)
        return QStringLiteral("Recording from this source");
    if (!input.hasSelection)
        return QStringLiteral("Open the setup guide");
    if (input.selectionIsManual)
        return QStringLiteral("Your choice");
    return QStringLiteral("Picked automatically");
}

std::vector<ChannelPair> channelPairs(std::int64_t channelCount, std::int64_t chosenFirst) {
    std::vector<ChannelPair> pairs;
    if (channelCount < 3)
        return pairs;
    // Counts by two from 1 and stops before the count: 4 channels give 1-2 and 3-4, 5 give the
    // same pairs, and 3 give only 1-2.
    for (std::int64_t first = 1; first < channelCount; first += 2)
        pairs.push_back({first, QStringLiteral("%1 and %2").arg(first).arg(first + 1), first == chosenFirst});
    return pairs;
}

SourceMenuContent SourceMenuContent::of(const SourceMenuInput& input) {
    SourceMenuContent content;
    content.label = QString::fromStdString(input.sourceName);
    content.caption = sourceCaption(input);
    // Disabled only while recording, and the help text then gives the reason.
    content.enabled = !input.recording;
    content.help = input.recording ? QStringLiteral("The source is fixed while a take runs")
                                   : QStringLiteral("Choose where the mix comes from");
    for (const RankedSource& source : input.sources) {
        QStringList reasons;
        for (const std::string& reason : source.reasons)
            reasons.append(QString::fromStdString(reason));
        // A source with no reasons gets an empty detail, which makes its row a single line.
        content.entries.push_back({source.observation.ref, QString::fromStdString(source.observation.name),
                                   reasons.join(QStringLiteral(", "))});
    }
    if (content.entries.empty())
        content.emptyText = QStringLiteral("No source found");
    content.channelPairs = tolvane::channelPairs(input.channelCount, input.firstChannel);
    return content;
}

} // namespace tolvane
