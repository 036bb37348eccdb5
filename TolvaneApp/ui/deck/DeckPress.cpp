/*
 * Turns a DeckState, meter levels and a clock into the deck's press area. texts picks the words
 * for each state, icon the symbol and peakReadout the bottom line. draw stacks three rows (icon
 * with caption, clock, peak) and centres them in a square of side(size). look reduces the same
 * frame to plain values, so two frames whose looks compare equal draw the same list. drawClock and
 * clockWidth both measure with cellWidth and the same tenths offsets, so the width draw centres by
 * is the width drawClock lays out.
 */
#include "ui/deck/DeckPress.h"

#include "ui/deck/DeckStateDisplay.h"
#include "ui/paint/TextMetrics.h"
#include "ui/style/Palette.h"

#include "support/Overloaded.h"

#include <algorithm>

namespace tolvane {
namespace {

// Scales the colour's existing alpha rather than replacing it, with opacity clamped to [0, 1]:
// alpha 0.8 at opacity 0.5 becomes 0.4.
QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

// Interpolates each channel, alpha included, in a straight line; amount is not clamped here, so
// callers pass an already clamped hover.
QColor mix(const QColor& from, const QColor& to, double amount) {
    const auto channel = [&](float a, float b) { return static_cast<float>(a + (b - a) * amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

FontSpec digitFont(double size) {
    return {FontFace::condensed, size, FontWeight::bold};
}

// A colon takes half a digit's cell: at digit size 50, a digit is 22 wide and a colon 11.
double cellWidth(QChar c, double digitSize) {
    return digitSize * (c == QLatin1Char(':') ? 0.22 : 0.44);
}

// The %1 in the text is replaced by hotKey.
QString withHotKey(const char* text) {
    return QString::fromUtf8(text).arg(QString::fromLatin1(DeckPress::hotKey));
}

QPainterPath iconPath(DeckPressIcon icon, QRectF box, double size) {
    QPainterPath path;
    switch (icon) {
    case DeckPressIcon::play: {
        const double w = box.width() * 0.8;
        const QPointF c = box.center();
        path.moveTo(c + QPointF(-w * 0.45, -w / 2));
        path.lineTo(c + QPointF(w * 0.55, 0));
        path.lineTo(c + QPointF(-w * 0.45, w / 2));
        path.closeSubpath();
        break;
    }
    case DeckPressIcon::pause: {
        const double w = box.width() * 0.8;
        const double bar = w * 0.32;
        const QPointF c = box.center();
        path.addRect(QRectF(c.x() - w / 2 + w * 0.05, c.y() - w / 2, bar, w));
        path.addRect(QRectF(c.x() + w / 2 - w * 0.05 - bar, c.y() - w / 2, bar, w));
        break;
    }
    case DeckPressIcon::square:
        path.addRoundedRect(box, 2, 2);
        break;
    case DeckPressIcon::dot:
        path.addRoundedRect(box, size * 0.011, size * 0.011);
        break;
    }
    return path;
}

} // namespace

// These record words answer every state the visitor below does not name, through the generic
// lambda; the caption comes from DeckStateDisplay.
DeckPressTexts DeckPress::texts(const DeckState& state) {
    const DeckPressTexts record{DeckStateDisplay::caption(state), QStringLiteral("PRESS TO RECORD"),
                                QStringLiteral("Record"), withHotKey("Record (%1)")};
    return std::visit(
        Overloaded{
            [&](const DeckState::Playing& playing) {
                return DeckPressTexts{
                    playing.paused ? QStringLiteral("PAUSED") : QStringLiteral("PLAYBACK"),
                    playing.paused ? QStringLiteral("PRESS TO PLAY") : QStringLiteral("PRESS TO PAUSE"),
                    QStringLiteral("Pause or resume playback"), QStringLiteral("Pause or resume (Space)")};
            },
            [&](const DeckState::Recording&) {
                return DeckPressTexts{QStringLiteral("REC"), QStringLiteral("PRESS TO STOP"),
                                      QStringLiteral("Stop recording"),
                                      withHotKey("Stop and save the take (%1)")};
            },
            [&](const DeckState::NoSource&) {
                return DeckPressTexts{QStringLiteral("SETUP"), QStringLiteral("SETUP"),
                                      QStringLiteral("Open setup"), QStringLiteral("Set up your source")};
            },
            [&](const DeckState::Starting&) {
                // While starting, the record words stay, but the hovered caption equals the
                // caption, so hovering shows no invitation and draw takes its single-text branch.
                DeckPressTexts starting = record;
                starting.hoveredCaption = starting.caption;
                return starting;
            },
            [&](const auto&) { return record; },
        },
        state.value);
}

// Recording gets the square; every state other than Playing and Recording gets the dot.
DeckPressIcon DeckPress::icon(const DeckState& state) {
    if (const auto* playing = std::get_if<DeckState::Playing>(&state.value))
        return playing->paused ? DeckPressIcon::pause : DeckPressIcon::play;
    return state.is<DeckState::Recording>() ? DeckPressIcon::square : DeckPressIcon::dot;
}

QString DeckPress::peakReadout(const MeterLevels& levels) {
    if (levels.clipped)
        return QStringLiteral("CLIPPED");
    const float peak = std::max(levels.holdLeft, levels.holdRight);
    if (!(peak > -60))
        return QStringLiteral("NO SIGNAL");
    // QString::number writes the same digits whatever the locale.
    return QStringLiteral("PEAK ") + QString::number(peak, 'f', 1) + QStringLiteral(" dB");
}

// The floor of 9 takes over below a deck size of 333.3 (9 / 0.027); for peakSize it takes over
// below 360.
double DeckPress::captionSize(double size) {
    return std::max(size * 0.027, 9.0);
}

double DeckPress::peakSize(double size) {
    return std::max(size * 0.025, 9.0);
}

double DeckPress::clockSize(double size) {
    return size * 0.115;
}

double DeckPress::side(double size) {
    return size * 0.38;
}

// Sums the cell widths, then adds the gap of 0.04 of the clock size and the tenths text at half
// the clock size: the same offsets drawClock uses.
double DeckPress::clockWidth(const DeckClock& clock) {
    double width = 0;
    for (QChar c : clock.digits)
        width += cellWidth(c, clock.digitSize);
    if (clock.tenths)
        width += clock.size * 0.04 + TextMetrics::of(digitFont(clock.size * 0.5), *clock.tenths).width;
    return width;
}

DrawList DeckPress::drawClock(const DeckClock& clock, const DeckClockRoll* roll, double time, QPointF origin,
                              double opacity) {
    DrawList list;
    // The row height follows clock.size and the cells follow digitSize, so the cells sit
    // vertically centred in the row.
    const double rowHeight = clock.size * 0.92;
    const double cellHeight = clock.digitSize * 0.92;
    const FontSpec font = digitFont(clock.digitSize);
    const TextMetrics digit = TextMetrics::of(font, QStringLiteral("0"));
    const double cellTop = origin.y() + (rowHeight - cellHeight) / 2;
    const double middle = cellTop + cellHeight / 2;
    const QColor colour = withOpacity(clock.colour(), opacity);
    // A roll animates only when it has exactly one cell per digit; otherwise every character is
    // drawn still.
    const bool rolls = roll && roll->cells().size() == static_cast<std::size_t>(clock.digits.size());
    double x = origin.x();
    for (qsizetype i = 0; i < clock.digits.size(); ++i) {
        const QChar c = clock.digits[i];
        const double width = cellWidth(c, clock.digitSize);
        const QRectF cell(x, cellTop, width, cellHeight);
        const QPointF centre(x + width / 2, middle);
        const double p = rolls ? roll->progress(static_cast<std::size_t>(i), time) : 1;
        const auto& before = rolls ? roll->cells()[static_cast<std::size_t>(i)].before : std::nullopt;
        // A cell with no previous character, or whose roll has finished, is drawn plainly.
        if (p >= 1 || !before) {
            list.items.push_back(DrawList::Text{QString(c), font, colour, centre});
        } else {
            // The new character rises in from the bottom edge, the old one leaves through the top.
            QPainterPath clip;
            clip.addRect(cell);
            list.items.push_back(DrawList::BeginClip{clip});
            list.items.push_back(DrawList::Text{QString(*before), font, withOpacity(colour, 1 - p),
                                                centre - QPointF(0, p * cellHeight)});
            list.items.push_back(DrawList::Text{QString(c), font, withOpacity(colour, p),
                                                centre + QPointF(0, (1 - p) * cellHeight)});
            list.items.push_back(DrawList::EndClip{});
        }
        x += width;
    }
    if (clock.tenths) {
        // The tenths stand on the digits' baseline.
        const FontSpec small = digitFont(clock.size * 0.5);
        const TextMetrics tenths = TextMetrics::of(small, *clock.tenths);
        // The digits' baseline comes from the metrics of "0". The tenths are placed by their
        // vertical middle, so subtracting half their own ascent minus descent puts their baseline
        // on the digits'.
        const double baseline = middle + (digit.ascent - digit.descent) / 2;
        list.items.push_back(
            DrawList::Text{*clock.tenths, small, withOpacity(clock.tenthsColour(), opacity),
                           QPointF(x + clock.size * 0.04, baseline - (tenths.ascent - tenths.descent) / 2),
                           TextAnchor::leading});
    }
    return list;
}

DeckPressLook DeckPress::look(const DeckPressFrame& frame) {
    const DeckPressTexts words = texts(frame.state);
    const DeckClock& clock = frame.clock;
    // Brace initialisation, so the order must follow DeckPressLook's field order. stateKind is the
    // variant index, so a change of state with identical words still compares unequal.
    DeckPressLook look{words.caption,
                       words.hoveredCaption,
                       icon(frame.state),
                       frame.state.value.index(),
                       peakReadout(frame.levels),
                       frame.levels.clipped,
                       frame.size,
                       std::clamp(frame.hover, 0.0, 1.0),
                       clock.digits,
                       clock.tenths,
                       clock.lit,
                       clock.playing,
                       clock.dimmed,
                       clock.size,
                       clock.digitSize,
                       {}};
    const DeckClockRoll* roll = frame.roll;
    // With no matching roll, rolling stays empty.
    if (roll && roll->cells().size() == static_cast<std::size_t>(clock.digits.size())) {
        for (std::size_t i = 0; i < roll->cells().size(); ++i) {
            const auto& before = roll->cells()[i].before;
            const double progress = roll->progress(i, frame.time);
            // A cell without a previous character is recorded as (null, 1). Otherwise the previous
            // character is kept only while progress is below 1, paired with the progress itself.
            look.rolling.emplace_back(before && progress < 1 ? *before : QChar(), before ? progress : 1);
        }
    }
    return look;
}

DrawList DeckPress::draw(const DeckPressFrame& frame) {
    DrawList list;
    const double d = frame.size;
    const double hover = std::clamp(frame.hover, 0.0, 1.0);
    const DeckPressTexts words = texts(frame.state);
    const bool noSource = frame.state.is<DeckState::NoSource>();
    const bool recording = frame.state.is<DeckState::Recording>();

    const FontSpec captionFont{FontFace::alternate, captionSize(d), FontWeight::bold, d * 0.003};
    const FontSpec peakFont{FontFace::system, peakSize(d), FontWeight::medium};
    const TextMetrics away = TextMetrics::of(captionFont, words.caption);
    const TextMetrics under = TextMetrics::of(captionFont, words.hoveredCaption);
    const TextMetrics peak = TextMetrics::of(peakFont, peakReadout(frame.levels));
    const DeckPressIcon shape = icon(frame.state);
    const bool symbol = shape == DeckPressIcon::play || shape == DeckPressIcon::pause;
    const double iconSide = symbol ? d * 0.024 : d * 0.022;

    const double spacing = d * 0.008;
    // Row 1 is as tall as the larger of the icon and the caption; top splits the square's leftover
    // height equally above and below the three rows and their two spacings.
    const double row1 = std::max(iconSide, away.ascent + away.descent);
    const double row2 = frame.clock.size * 0.92;
    const double row3 = peak.ascent + peak.descent;
    const double s = side(d);
    const double top = (s - (row1 + row2 + row3 + 2 * spacing)) / 2;

    // Row 1: the icon and the caption, centred together; the caption eases to its other width.
    const double captionWidth = away.width + (under.width - away.width) * hover;
    const double gap = d * 0.014;
    const double left = (s - (iconSide + gap + captionWidth)) / 2;
    const double middle1 = top + row1 / 2;
    const QRectF iconBox(left, middle1 - iconSide / 2, iconSide, iconSide);
    // Play, pause and no source are lime; square and dot are red. A dot outside recording and no
    // source fades from 0.45 opacity away from the pointer to full under it.
    QColor iconColour = symbol ? Palette::lime() : noSource ? Palette::lime() : Palette::red();
    if (!symbol && !recording && !noSource)
        iconColour = withOpacity(iconColour, 0.45 + 0.55 * hover);
    list.items.push_back(DrawList::Fill{iconPath(shape, iconBox, d), iconColour});
    const QPointF captionAt(left + iconSide + gap, middle1);
    if (noSource) {
        list.items.push_back(
            DrawList::Text{words.caption, captionFont, Palette::lime(), captionAt, TextAnchor::leading});
    } else {
        const QColor colour = mix(Palette::grey(), Palette::chalk(), hover);
        // Equal captions are drawn once; different ones cross-fade, and a fully transparent one is
        // skipped.
        if (words.caption == words.hoveredCaption) {
            list.items.push_back(
                DrawList::Text{words.caption, captionFont, colour, captionAt, TextAnchor::leading});
        } else {
            if (hover < 1)
                list.items.push_back(DrawList::Text{words.caption, captionFont,
                                                    withOpacity(colour, 1 - hover), captionAt,
                                                    TextAnchor::leading});
            if (hover > 0)
                list.items.push_back(DrawList::Text{words.hoveredCaption, captionFont,
                                                    withOpacity(colour, hover), captionAt,
                                                    TextAnchor::leading});
        }
    }

    // Row 2: the clock, dimmed under the pointer while the arm is down.
    const double clockTop = top + row1 + spacing;
    // A dimmed clock goes from full opacity at hover 0 to DeckClock::dimmedOpacity at hover 1; an
    // undimmed one stays at 1.
    const double dim = frame.clock.dimmed ? 1 - (1 - DeckClock::dimmedOpacity) * hover : 1;
    const DrawList clock = drawClock(frame.clock, frame.roll, frame.time,
                                     QPointF((s - clockWidth(frame.clock)) / 2, clockTop), dim);
    list.items.insert(list.items.end(), clock.items.begin(), clock.items.end());

    // Row 3: the peak.
    list.items.push_back(DrawList::Text{peakReadout(frame.levels), peakFont,
                                        frame.levels.clipped ? Palette::red() : Palette::grey(),
                                        QPointF(s / 2, clockTop + row2 + spacing + row3 / 2)});
    return list;
}

} // namespace tolvane
