/*
 * Lays out and draws one take card. TakeCardLayout::of measures the texts and places the header,
 * the set shape and the footer from fixed sizes, placing the keys right to left so the texts take
 * whatever room is left. partAt hit-tests that layout. TakeCardDrawing turns the state and layout
 * into a KeyedPicture of draw items plus symbol marks, and help gives each part's hover text.
 * drawShape and drawAroundShape can be used separately, and draw appends the shape after the rest.
 */
#include "ui/takes/TakeCardDrawing.h"

#include "ui/style/Palette.h"
#include "ui/takes/KeyRow.h"
#include "ui/takes/SetShapeDrawing.h"
#include "ui/takes/TextMeasure.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tolvane {
namespace {

const FontSpec dateFont{FontFace::condensed, 22};
const FontSpec timeFont{FontFace::alternate, 12};
const FontSpec lengthFont{FontFace::alternate, 22};
const FontSpec smallCaps{FontFace::alternate, 10, FontWeight::bold, 1.0};

// Layout sizes in pixels. headerAscent sets the baseline shared by the date, time and length.
constexpr double headerRow = 26;
constexpr double headerAscent = 20;
constexpr double headerSpacing = 10;
constexpr double rowGap = 12;
constexpr double footerHeight = 18;
constexpr double footerSpacing = 14;
constexpr double progressWidth = 80;
constexpr double progressHeight = 4;

const QString mixcloudLinkText = QStringLiteral("ON MIXCLOUD");
const QString mixcloudKeyText = QStringLiteral("MIXCLOUD");

QColor keyColour(bool enabled) {
    // The same chalk colour for every key, dimmed by KeyRow when disabled.
    return KeyRow::enabledOrDimmed(Palette::chalk(), enabled);
}

/**
    The widths two texts side by side get in `room`: what they need while both fit; else the
    narrower keeps its width when that is at most half the room and the other is cut to the rest,
    or each is cut to half. Texts give way so the items of fixed size beside them never overlap.
*/
std::pair<double, double> shared(double room, double first, double second) {
    // Negative room becomes 0, which gives two non-empty texts 0 width each.
    room = std::max(0.0, room);
    if (first + second <= room)
        return {first, second};
    const double half = room / 2;
    // e.g. room 100, first 30, second 90: 120 does not fit and 30 is at most 50, so the widths are
    // 30 and 70.
    if (first <= half)
        return {first, room - first};
    if (second <= half)
        return {room - second, second};
    // e.g. room 100, first 60, second 70: neither fits in half, so each gets 50.
    return {half, half};
}

} // namespace

void KeyedPicture::paint(QPainter& painter) const {
    // Symbols are painted after the list, so they lie on top of it.
    list.paint(painter);
    for (const SymbolMark& mark : symbols)
        Symbols::paint(painter, mark.symbol, mark.box, mark.colour);
}

void appendMoved(DrawList& into, const DrawList& from, QPointF offset) {
    into.items.reserve(into.items.size() + from.items.size());
    // Each item is copied, so `from` is left unchanged. Boxes, strokes and texts are moved by the
    // offset; any other item is appended as it is.
    for (DrawList::Item item : from.items) {
        if (auto* box = std::get_if<DrawList::Box>(&item))
            box->rect.translate(offset);
        else if (auto* stroke = std::get_if<DrawList::Stroke>(&item))
            stroke->path.translate(offset);
        else if (auto* text = std::get_if<DrawList::Text>(&item))
            text->at += offset;
        into.items.push_back(std::move(item));
    }
}

TakeCardLayout TakeCardLayout::of(const TakeCardState& state, double width) {
    TakeCardLayout layout;
    layout.width = width;
    const double left = padding;
    // Held at or right of left, so a card narrower than twice the padding gets zero-width rows
    // instead of negative ones.
    const double right = std::max(left, width - padding);

    layout.headerBaseline = padding + headerAscent;
    const double lengthWidth = TextMeasure::width(state.length, lengthFont);
    // The length keeps its full measured width at the right edge; date and time give way to it.
    layout.length = QRectF(right - lengthWidth, padding, lengthWidth, headerRow);
    const auto [dateWidth, timeWidth] =
        shared(layout.length.left() - headerSpacing - left - headerSpacing,
               TextMeasure::width(state.date, dateFont), TextMeasure::width(state.time, timeFont));
    layout.date = QRectF(left, padding, dateWidth, headerRow);
    layout.time = QRectF(layout.date.right() + headerSpacing, padding, timeWidth, headerRow);

    const double shapeTop = padding + headerRow + rowGap;
    layout.shape = QRectF(left, shapeTop, right - left, shapeHeight);
    const double footerTop = shapeTop + shapeHeight + rowGap;
    const double middle = footerTop + footerHeight / 2;
    layout.footerMiddle = middle;

    // Keys are placed right to left: menu, share, the optional Mixcloud key, play, then the
    // optional progress bar. Each step moves x past the last item's left edge plus the spacing.
    double x = right;
    layout.menu = KeyRow::key(x, middle);
    x = layout.menu.left() - footerSpacing;
    layout.share = KeyRow::key(x, middle);
    x = layout.share.left() - footerSpacing;
    if (state.showsMixcloudKey) {
        // The Mixcloud key is as wide as its text.
        layout.mixcloudKey = KeyRow::key(x, middle, TextMeasure::width(mixcloudKeyText, smallCaps));
        x = layout.mixcloudKey.left() - footerSpacing;
    }
    layout.play = KeyRow::key(x, middle);
    x = layout.play.left() - footerSpacing;
    if (state.progress) {
        // The progress bar is centred on the footer's middle line.
        layout.progress =
            QRectF(x - progressWidth, middle - progressHeight / 2, progressWidth, progressHeight);
        x = layout.progress.left() - footerSpacing;
    }

    // The flexible space between the texts and the keys is at least the row's spacing wide.
    const double linkWidth = state.mixcloudPage ? TextMeasure::width(mixcloudLinkText, smallCaps) : 0;
    // Clip reading and link share the room from the left edge to x. The spacing between them is
    // subtracted only when there is a link.
    const auto [clipWidth, linkShare] = shared(x - left - (state.mixcloudPage ? footerSpacing : 0),
                                               TextMeasure::width(state.clip.text, smallCaps), linkWidth);
    layout.clipReading = QRectF(left, footerTop, clipWidth, footerHeight);
    // A link that gets no width keeps an empty rect, which partAt and drawing both skip.
    if (state.mixcloudPage && linkShare > 0)
        layout.mixcloudLink =
            QRectF(layout.clipReading.right() + footerSpacing, footerTop, linkShare, footerHeight);
    return layout;
}

CardPart TakeCardLayout::partAt(QPointF point) const {
    // Order matters: the first non-empty rect that contains the point decides the part.
    const std::pair<const QRectF*, CardPart> parts[] = {
        {&shape, CardPart::shape},
        {&clipReading, CardPart::clipReading},
        {&mixcloudLink, CardPart::mixcloudLink},
        {&play, CardPart::play},
        {&mixcloudKey, CardPart::mixcloudKey},
        {&share, CardPart::share},
        {&menu, CardPart::menu},
    };
    for (const auto& [rect, part] : parts)
        if (!rect->isEmpty() && rect->contains(point))
            return part;
    return CardPart::none;
}

namespace TakeCardDrawing {

KeyedPicture draw(const TakeCardState& state, const TakeCardLayout& layout) {
    KeyedPicture picture = drawAroundShape(state, layout);
    // No offset is needed, because drawShape has already moved the shape into card coordinates.
    appendMoved(picture.list, drawShape(state, layout), {});
    return picture;
}

DrawList drawShape(const TakeCardState& state, const TakeCardLayout& layout) {
    DrawList shape;
    // The shape is drawn at its own origin and then moved to the top-left of layout.shape.
    appendMoved(shape,
                SetShapeDrawing::draw(state.overview ? &*state.overview : nullptr, state.played,
                                      layout.shape.width(), layout.shape.height()),
                layout.shape.topLeft());
    return shape;
}

KeyedPicture drawAroundShape(const TakeCardState& state, const TakeCardLayout& layout) {
    KeyedPicture picture;
    auto& items = picture.list.items;
    const QRectF frame(0, 0, layout.width, TakeCardLayout::height);
    items.push_back(DrawList::Box{frame, 8, Palette::ink()});
    QPainterPath border;
    // The border is inset by half a pixel with a half-pixel smaller radius, so it stays within the
    // rounded background.
    border.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    items.push_back(DrawList::Stroke{
        border, {}, state.onDeck ? Palette::lime() : Palette::panel(), state.onDeck ? 0.5 : 1.0});

    const double baseline = layout.headerBaseline;
    const auto fitted = [](const QString& text, const FontSpec& font, const QRectF& room) {
        // Texts are elided to the width their rect received from shared().
        return TextMeasure::elided(text, font, room.width());
    };
    items.push_back(DrawList::Text{fitted(state.date, dateFont, layout.date),
                                   dateFont,
                                   state.headline,
                                   {layout.date.left(), TextMeasure::anchorForBaseline(dateFont, baseline)},
                                   TextAnchor::leading});
    items.push_back(DrawList::Text{fitted(state.time, timeFont, layout.time),
                                   timeFont,
                                   Palette::grey(),
                                   {layout.time.left(), TextMeasure::anchorForBaseline(timeFont, baseline)},
                                   TextAnchor::leading});
    // The length is never elided, since its rect was sized to it.
    items.push_back(
        DrawList::Text{state.length,
                       lengthFont,
                       state.headline,
                       {layout.length.right(), TextMeasure::anchorForBaseline(lengthFont, baseline)},
                       TextAnchor::trailing});

    const double middle = layout.footerMiddle;
    // Footer texts use the footer's middle line as their y.
    items.push_back(DrawList::Text{fitted(state.clip.text, smallCaps, layout.clipReading),
                                   smallCaps,
                                   state.clip.colour,
                                   {layout.clipReading.left(), middle},
                                   TextAnchor::leading});
    // The link is drawn only when the layout gave it room.
    if (!layout.mixcloudLink.isEmpty())
        items.push_back(DrawList::Text{fitted(mixcloudLinkText, smallCaps, layout.mixcloudLink),
                                       smallCaps,
                                       Palette::lime(),
                                       {layout.mixcloudLink.left(), middle},
                                       TextAnchor::leading});
    if (state.progress)
        KeyRow::addProgress(picture.list, layout.progress, *state.progress);
    // The play key shows pause while the take pauses.
    picture.symbols.push_back({state.pauses ? Symbol::pauseFill : Symbol::playFill,
                               KeyRow::symbolBox(layout.play), keyColour(state.playEnabled)});
    if (state.showsMixcloudKey) {
        QColor colour = keyColour(state.mixcloudEnabled);
        // The Mixcloud key text is not elided, since its rect was sized to it.
        items.push_back(DrawList::Text{
            mixcloudKeyText, smallCaps, colour, {layout.mixcloudKey.left(), middle}, TextAnchor::leading});
    }
    // Share and menu are always drawn in the enabled colour.
    picture.symbols.push_back({Symbol::squareAndArrowUp, KeyRow::symbolBox(layout.share), keyColour(true)});
    picture.symbols.push_back({Symbol::ellipsis, KeyRow::symbolBox(layout.menu), keyColour(true)});
    return picture;
}

QString help(const TakeCardState& state, CardPart part) {
    switch (part) {
    case CardPart::shape:
        return QStringLiteral("Click to play from that point");
    case CardPart::clipReading:
        return state.clip.help;
    case CardPart::play:
        return state.playHelp;
    case CardPart::mixcloudKey:
        return state.mixcloudHelp;
    case CardPart::share:
        return QStringLiteral("Share");
    // The link, the menu and no part have no help, so they fall through to an empty string.
    case CardPart::mixcloudLink:
    case CardPart::menu:
    case CardPart::none:
        break;
    }
    return {};
}

} // namespace TakeCardDrawing
} // namespace tolvane
