/*
 * Turns the model's view of one take into the plain values a card paints. ClipReading::of reduces
 * an optional overview to a text, a colour and a help line. playedFraction holds the deck's
 * position within the shape. TakeCardState::of gathers everything else, copying the take, its
 * overview and the Mixcloud page into the state.
 */
#include "ui/takes/TakeCardState.h"

#include "model/ClockText.h"
#include "support/LiveServices.h"
#include "support/NumberFormat.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakeTexts.h"

#include <algorithm>

namespace tolvane {

// There are three cases, in order: no overview yet reads grey, an empty clip list reads green, and
// otherwise the number of clip places reads red. Only the third case has a help line, and that
// line gives the grouped total of clipped samples.
ClipReading ClipReading::of(const std::optional<TakeOverview>& overview) {
    if (!overview)
        return {QStringLiteral("READING"), Palette::grey(), {}};
    const auto places = overview->clips.size();
    if (places == 0)
        return {QStringLiteral("NO CLIPPING"), Palette::green(), {}};
    // The count of places is clips.size(), not the sample count. For example, two clips read
    // "CLIPPED IN 2 PLACES" however many samples they hold.
    return {QStringLiteral("CLIPPED IN %1 %2")
                .arg(static_cast<qulonglong>(places))
                .arg(places == 1 ? QStringLiteral("PLACE") : QStringLiteral("PLACES")),
            Palette::red(),
            QString::fromStdString(NumberFormat::grouped(overview->clippedSamples)) +
                QStringLiteral(
                    " samples reached 0 dB. Turn the master down until the peaks sit in the lime zone.")};
}

double playedFraction(double position, double length) {
    // The divisor is at least 1, so a zero or sub-second length cannot divide by zero: position 3
    // over length 0.5 gives 3, which is then held to 1. NaN fails the test fraction > 0 and
    // becomes 0.
    const double fraction = position / std::max(1.0, length);
    // A position past the length (or not a number) must not draw past the shape.
    return fraction > 0 ? std::min(fraction, 1.0) : 0.0;
}

TakeCardState TakeCardState::of(const AppModel& model, const Take& take, const DateStyle& style) {
    TakeCardState state;
    state.take = take;
    // A card is on the deck only when the model's playing take has the same url. Only then is
    // played set, which is what sends TakesColumn to draw the shape live instead of from its
    // cache.
    state.onDeck = model.playing() && model.playing()->url == take.url;
    if (state.onDeck)
        state.played = playedFraction(model.playbackPosition(), model.playbackLength());
    // A take whose overview the model lacks keeps overview empty, so its clip reads "READING".
    if (const auto found = model.overviews().find(take.url); found != model.overviews().end())
        state.overview = found->second;

    state.date = TakeTexts::cardDate(take.created, style);
    state.time = TakeTexts::cardTime(take.created, style);
    // On the deck the length shows the playback position, a slash, then the take's own length. Off
    // the deck it shows the length alone.
    state.length = QString::fromStdString(state.onDeck ? clockText(model.playbackPosition()) + " / " +
                                                             clockText(take.seconds)
                                                       : clockText(take.seconds));
    state.headline = state.onDeck ? Palette::lime() : Palette::chalk();

    state.clip = ClipReading::of(state.overview);
    state.mixcloudPage = model.mixcloudPage(take.url);
    const auto job = model.exporting().find(take.url);
    if (job != model.exporting().end())
        state.progress = job->second;
    // The key shows only while the take has no posted page and Mixcloud is reachable (live
    // services on, or the sample model). While an export of this take runs, the key still shows
    // but is disabled.
    state.showsMixcloudKey = !state.mixcloudPage && (liveServices.load() || model.isSample());
    state.mixcloudEnabled = !state.progress;
    state.mixcloudHelp = model.mixcloudUser() ? QStringLiteral("Post to Mixcloud as ") +
                                                    QString::fromStdString(*model.mixcloudUser())
                                              : QStringLiteral("Connect Mixcloud, then post this take");

    // pauses and playEnabled are set independently: while recording, Play is disabled and playHelp
    // says why, even for the take on the deck.
    state.pauses = state.onDeck && !model.playbackPaused();
    state.playEnabled = !model.recorder();
    state.playHelp =
        model.recorder() ? QStringLiteral("Stop the take first") : QStringLiteral("Play on the deck");
    return state;
}

} // namespace tolvane
