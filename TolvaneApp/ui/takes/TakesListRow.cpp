/*
 * Turns a take and the model's state into the compact row's texts and flags, lays the row out at a
 * given width, and builds the pictures and tooltip texts the list paints. TakesListRow::of reads
 * the model once per call; TakesListRowLayout::of places the keys, duration and progress bar from
 * the right edge inward, so the text gets whatever width is left; row() draws from both. The empty
 * advice is measured against the width to choose one or two lines, and emptyHeight makes the same
 * choice, so the list's height matches what empty paints.
 */
#include "ui/takes/TakesListRow.h"

#include "model/ClockText.h"
#include "ui/style/Palette.h"
#include "ui/takes/KeyRow.h"
#include "ui/takes/TakeTexts.h"
#include "ui/takes/TextMeasure.h"

#include <QStringList>

#include <algorithm>

namespace tolvane {
namespace {

const FontSpec titleFont{FontFace::system, 13};
const FontSpec onDeckTitleFont{FontFace::system, 13, FontWeight::semibold};
const FontSpec captionFont{FontFace::system, 11};
const FontSpec durationFont{FontFace::system, 13};

// Between the items within a row, unlike TakesListRowLayout::spacing, which lies between rows.
constexpr double spacing = 12;
constexpr double rowProgressWidth = 70;
constexpr double rowProgressHeight = 4;

/** The secondary text colour of the dark palette. */
QColor secondary() {
    return Palette::grey();
}

} // namespace

TakesListRow TakesListRow::of(const AppModel& model, const Take& take, const DateStyle& style) {
    TakesListRow row;
    row.take = take;
    row.title = TakeTexts::listTitle(take.created, style);
    row.detail = TakeTexts::detailLine(take);
    row.duration = QString::fromStdString(clockText(take.seconds));
    // The take is on the deck when the playing take has the same url.
    row.onDeck = model.playing() && model.playing()->url == take.url;
    if (const auto job = model.exporting().find(take.url); job != model.exporting().end())
        row.progress = job->second;
    // Only a take on the deck that is not paused shows Pause; every other row shows Play.
    row.pauses = row.onDeck && !model.playbackPaused();
    // Playing is refused while a recorder exists, and the help says why.
    row.playEnabled = !model.recorder();
    row.playHelp =
        model.recorder() ? QStringLiteral("Stop the take first") : QStringLiteral("Play on the deck");
    // A take with a running export cannot start another.
    row.exportEnabled = !row.progress;
    return row;
}

TakesListRowLayout TakesListRowLayout::of(const TakesListRow& row, double width) {
    TakesListRowLayout layout;
    layout.width = width;
    const double middle = height / 2;
    // The keys keep clear of the edge, where their focus ring would be cut off.
    double x = width - KeyRow::ringRoom();
    layout.showInFileManager = KeyRow::key(x, middle);
    x = layout.showInFileManager.left() - spacing;
    layout.exportMenu = KeyRow::key(x, middle);
    x = layout.exportMenu.left() - spacing;
    layout.play = KeyRow::key(x, middle);
    x = layout.play.left() - spacing;
    layout.durationRight = x;
    // The duration ends at durationRight; x moves past its measured width and the spacing.
    x -= TextMeasure::width(row.duration, durationFont) + spacing;
    // Present only while the take exports; a 70 by 4 bar centred on the row's middle.
    if (row.progress) {
        layout.progress =
            QRectF(x - rowProgressWidth, middle - rowProgressHeight / 2, rowProgressWidth, rowProgressHeight);
        x = layout.progress.left() - spacing;
    }
    // The text takes everything left of the last item placed.
    layout.textRight = x;
    return layout;
}

RowPart TakesListRowLayout::partAt(QPointF point) const {
    // An absent progress bar is a default, empty QRectF, which the isEmpty check below skips.
    const std::pair<const QRectF*, RowPart> parts[] = {
        {&progress, RowPart::progress},
        {&play, RowPart::play},
        {&exportMenu, RowPart::exportMenu},
        {&showInFileManager, RowPart::showInFileManager},
    };
    for (const auto& [rect, part] : parts)
        if (!rect->isEmpty() && rect->contains(point))
            return part;
    return RowPart::none;
}

namespace TakesListDrawing {

KeyedPicture row(const TakesListRow& row, const TakesListRowLayout& layout) {
    KeyedPicture picture;
    auto& items = picture.list.items;
    const double middle = TakesListRowLayout::height / 2;
    // Two lines, 2 apart, centred in the row (line boxes 16 and 14 high), each cut before the
    // items on the right.
    const FontSpec& title = row.onDeck ? onDeckTitleFont : titleFont;
    // With middle 18, the title's 16-high box spans 2 to 18, centred at 10 = middle − 8; the
    // detail's 14-high box spans 20 to 34, centred at 27 = middle + 9.
    items.push_back(DrawList::Text{TextMeasure::elided(row.title, title, layout.textRight),
                                   title,
                                   row.onDeck ? Palette::lime() : Palette::chalk(),
                                   {0, middle - 8},
                                   TextAnchor::leading});
    items.push_back(DrawList::Text{TextMeasure::elided(row.detail, captionFont, layout.textRight),
                                   captionFont,
                                   secondary(),
                                   {0, middle + 9},
                                   TextAnchor::leading});
    if (row.progress)
        KeyRow::addProgress(picture.list, layout.progress, *row.progress);
    items.push_back(DrawList::Text{
        row.duration, durationFont, secondary(), {layout.durationRight, middle}, TextAnchor::trailing});
    // The play symbol is lime on the deck and dimmed while playing is refused.
    picture.symbols.push_back(
        {row.pauses ? Symbol::pauseFill : Symbol::playFill, KeyRow::symbolBox(layout.play),
         KeyRow::enabledOrDimmed(row.onDeck ? Palette::lime() : Palette::chalk(), row.playEnabled)});
    picture.symbols.push_back({Symbol::squareAndArrowUp, KeyRow::symbolBox(layout.exportMenu),
                               KeyRow::enabledOrDimmed(Palette::chalk(), row.exportEnabled)});
    // The file-manager key has no disabled state.
    picture.symbols.push_back(
        {Symbol::folder, KeyRow::symbolBox(layout.showInFileManager), Palette::chalk()});
    return picture;
}

namespace {

const FontSpec emptyFont{FontFace::system, 13};
constexpr double emptyLineHeight = 18;

// The inspector's column is narrower than the whole advice; cutting it would lose what to do.
QStringList emptyLines(double width) {
    // One line when the whole advice fits the width, else its two sentences on separate lines.
    if (TextMeasure::width(emptyText, emptyFont) <= width)
        return {emptyText};
    return {QStringLiteral("No takes yet."), QStringLiteral("Press Record, play your mix, press Stop.")};
}

} // namespace

KeyedPicture empty(double width) {
    KeyedPicture picture;
    const auto lines = emptyLines(width);
    // Line centres fall at 9 and 27, one 18-pixel line apart.
    for (int line = 0; line < lines.size(); ++line)
        picture.list.items.push_back(DrawList::Text{lines[line],
                                                    emptyFont,
                                                    secondary(),
                                                    {0, emptyLineHeight / 2 + line * emptyLineHeight},
                                                    TextAnchor::leading});
    return picture;
}

double emptyHeight(double width) {
    // 18 for one line, 36 for two.
    return emptyLines(width).size() * emptyLineHeight;
}

QString help(const TakesListRow& row, RowPart part) {
    switch (part) {
    case RowPart::progress:
        return QStringLiteral("Exporting");
    case RowPart::play:
        // Set in TakesListRow::of from whether a recorder exists.
        return row.playHelp;
    case RowPart::exportMenu:
        return QStringLiteral("Export for upload: WAV, FLAC, Apple Lossless or AAC");
    case RowPart::showInFileManager:
        return QStringLiteral("Show in File Manager");
    case RowPart::none:
        break;
    }
    return {};
}

} // namespace TakesListDrawing
} // namespace tolvane
