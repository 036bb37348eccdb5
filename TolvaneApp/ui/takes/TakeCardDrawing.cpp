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

constexpr double headerRow = 26;
constexpr double headerAscent = 20;
constexpr double rowGap = 12;
constexpr double footerHeight = 18;
constexpr double footerSpacing = 14;
constexpr double progressWidth = 80;
constexpr double progressHeight = 4;

const QString mixcloudLinkText = QStringLiteral("ON MIXCLOUD");
const QString mixcloudKeyText = QStringLiteral("MIXCLOUD");

QColor keyColour(bool enabled) {
    return KeyRow::enabledOrDimmed(Palette::chalk(), enabled);
}

} // namespace

void KeyedPicture::paint(QPainter& painter) const {
    list.paint(painter);
    for (const SymbolMark& mark : symbols)
        Symbols::paint(painter, mark.symbol, mark.box, mark.colour);
}

void appendMoved(DrawList& into, const DrawList& from, QPointF offset) {
    into.items.reserve(into.items.size() + from.items.size());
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
    const double right = std::max(left, width - padding);
    layout.headerBaseline = padding + headerAscent;
    const double shapeTop = padding + headerRow + rowGap;
    layout.shape = QRectF(left, shapeTop, right - left, shapeHeight);
    const double footerTop = shapeTop + shapeHeight + rowGap;
    const double middle = footerTop + footerHeight / 2;
    layout.footerMiddle = middle;

    layout.clipReading =
        QRectF(left, footerTop, TextMeasure::width(state.clip.text, smallCaps), footerHeight);
    if (state.mixcloudPage)
        layout.mixcloudLink = QRectF(layout.clipReading.right() + footerSpacing, footerTop,
                                     TextMeasure::width(mixcloudLinkText, smallCaps), footerHeight);

    double x = right;
    layout.menu = KeyRow::key(x, middle);
    x = layout.menu.left() - footerSpacing;
    layout.share = KeyRow::key(x, middle);
    x = layout.share.left() - footerSpacing;
    if (state.showsMixcloudKey) {
        layout.mixcloudKey = KeyRow::key(x, middle, TextMeasure::width(mixcloudKeyText, smallCaps));
        x = layout.mixcloudKey.left() - footerSpacing;
    }
    layout.play = KeyRow::key(x, middle);
    x = layout.play.left() - footerSpacing;
    if (state.progress)
        layout.progress =
            QRectF(x - progressWidth, middle - progressHeight / 2, progressWidth, progressHeight);
    return layout;
}

CardPart TakeCardLayout::partAt(QPointF point) const {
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
    appendMoved(picture.list, drawShape(state, layout), {});
    return picture;
}

DrawList drawShape(const TakeCardState& state, const TakeCardLayout& layout) {
    DrawList shape;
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
    border.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
    items.push_back(DrawList::Stroke{
        border, {}, state.onDeck ? Palette::lime() : Palette::panel(), state.onDeck ? 0.5 : 1.0});

    const double left = TakeCardLayout::padding;
    const double baseline = layout.headerBaseline;
    items.push_back(DrawList::Text{state.date,
                                   dateFont,
                                   state.headline,
                                   {left, TextMeasure::anchorForBaseline(dateFont, baseline)},
                                   TextAnchor::leading});
    const double timeLeft = left + TextMeasure::width(state.date, dateFont) + 10;
    items.push_back(DrawList::Text{state.time,
                                   timeFont,
                                   Palette::grey(),
                                   {timeLeft, TextMeasure::anchorForBaseline(timeFont, baseline)},
                                   TextAnchor::leading});
    items.push_back(DrawList::Text{
        state.length,
        lengthFont,
        state.headline,
        {layout.width - TakeCardLayout::padding, TextMeasure::anchorForBaseline(lengthFont, baseline)},
        TextAnchor::trailing});

    const double middle = layout.footerMiddle;
    items.push_back(
        DrawList::Text{state.clip.text, smallCaps, state.clip.colour, {left, middle}, TextAnchor::leading});
    if (!layout.mixcloudLink.isEmpty())
        items.push_back(DrawList::Text{mixcloudLinkText,
                                       smallCaps,
                                       Palette::lime(),
                                       {layout.mixcloudLink.left(), middle},
                                       TextAnchor::leading});
    if (state.progress)
        KeyRow::addProgress(picture.list, layout.progress, *state.progress);
    picture.symbols.push_back({state.pauses ? Symbol::pauseFill : Symbol::playFill,
                               KeyRow::symbolBox(layout.play), keyColour(state.playEnabled)});
    if (state.showsMixcloudKey) {
        QColor colour = keyColour(state.mixcloudEnabled);
        items.push_back(DrawList::Text{
            mixcloudKeyText, smallCaps, colour, {layout.mixcloudKey.left(), middle}, TextAnchor::leading});
    }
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
    case CardPart::mixcloudLink:
    case CardPart::menu:
    case CardPart::none:
        break;
    }
    return {};
}

} // namespace TakeCardDrawing
} // namespace tolvane
