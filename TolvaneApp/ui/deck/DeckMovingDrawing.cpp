/*
 * Builds the draw lists for the deck's moving pictures from a geometry and a frame: the label
 * band, the groove trace, the seconds ring, the listening sweep and the arm, along with the bounds
 * and radii each can reach. The groove trace maps recent level samples to points whose radius
 * shrinks with age and whose angle is the stylus's angle plus how far the platter has turned
 * since. That turn is read from the motion's trail, or taken from the nominal speed when posed.
 * canvas() stacks groove, seconds ring and sweep in that order.
 */
#include "ui/deck/DeckMovingDrawing.h"

#include "ui/deck/DeckMoving.h"
#include "ui/deck/DeckStateDisplay.h"
#include "ui/paint/Angles.h"
#include "ui/paint/Shapes.h"
#include "ui/style/Palette.h"

#include "support/Overloaded.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

const QColor bandInk = QColor::fromRgbF(0.05f, 0.09f, 0.02f);
const QColor armSilver = QColor::fromRgbF(0.62f, 0.66f, 0.62f);
const QColor counterweightGrey = QColor::fromRgbF(0.23f, 0.23f, 0.23f);
const QColor headGrey = QColor::fromRgbF(0.2f, 0.2f, 0.2f);

// At 30 history samples a second, this reaches back 10 s.
constexpr std::size_t traceSamples = 300;
/** Samples of history a second; the motion's frames come at the moving layer's frame rate. */
constexpr double historyRate = 30;
constexpr double frameRate = DeckMoving::frameRate;

using Shapes::circle;
using Shapes::line;

double degrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

/** How far the platter has turned since a sample `age` samples old, in revolutions. */
double turnedSince(const DeckCanvasFrame& frame, double age) {
    // Posed frames have no trail, so the nominal speed is assumed. For example, age 30 samples is
    // 1 s, or 5/9 of a revolution.
    if (frame.pose)
        return age / historyRate * DeckMotion::nominalSpeed;
    constexpr auto n = static_cast<double>(DeckMotion::trailLength);
    const DeckMotion& motion = *frame.motion;
    // Each history sample is 24/30 of a trail step. So age 30 gives q = 599 - 24 = 575, read
    // between entries 575 and 576 by q's fraction.
    const double q = (n - 1) - age * frameRate / historyRate;
    const auto i = static_cast<long>(q);
    // Ages beyond the trail push q below 0, and the indices clamp to the oldest entry instead of
    // reading outside the array.
    const auto lo = static_cast<std::size_t>(std::max(i, 0L));
    const auto hi = static_cast<std::size_t>(std::min(i + 1, static_cast<long>(n) - 1));
    const double then = motion.trail(lo) + (q - std::floor(q)) * (motion.trail(hi) - motion.trail(lo));
    // Taken relative to the newest entry, so the result counts turns back from now.
    return motion.trail(DeckMotion::trailLength - 1) - then;
}

/** The trace's path for a level: by loudness, then newer (even) or older (odd). */
int groovePath(double level, double age) {
    // For example, level -5 with t 0.7 gives loudness 2 and path 3, which groove() styles lime at
    // 0.4 opacity.
    const int loudness = level < -10 ? 0 : level < -3 ? 2 : level < -0.5 ? 4 : 6;
    return loudness + (age > 0.6 ? 1 : 0);
}

QColor faint(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

} // namespace

QString DeckMovingDrawing::labelText(int takeNumber) {
    // Padded to three digits: take 7 reads 007, while 1234 stays whole because padding does not
    // truncate.
    const QString number = QString::number(takeNumber).rightJustified(3, QLatin1Char('0'));
    const QString once = QStringLiteral("TOLVANE  \u00b7  TAKE ") + number +
                         QStringLiteral("  \u00b7  33 RPM  \u00b7  24 BIT  \u00b7  ");
    // Doubled so the string runs twice around the band.
    return once + once;
}

DrawList DeckMovingDrawing::labelBand(const DeckGeometry& g, int takeNumber) {
    DrawList list;
    // Odd-even filling of the two circles leaves only the ring between hub and label radius.
    QPainterPath band = circle(g.centre(), g.labelRadius);
    band.addPath(circle(g.centre(), g.hubRadius));
    list.items.push_back(DrawList::Fill{band, Palette::lime(), 1, Qt::OddEvenFill});
    // Every character of the text is one UTF-16 unit: each is set on its own, upright, top outwards.
    const QString text = labelText(takeNumber);
    // Letters are 0.62 of the band's width and are set at its middle radius.
    const FontSpec font{FontFace::alternate, (g.labelRadius - g.hubRadius) * 0.62, FontWeight::bold};
    const QPointF at(0, -(g.labelRadius + g.hubRadius) / 2);
    const auto n = static_cast<double>(text.size());
    for (qsizetype k = 0; k < text.size(); ++k) {
        // Spaces draw nothing but keep their slot, so the other characters stay evenly spaced.
        if (text[k] == QLatin1Char(' '))
            continue;
        QTransform frame;
        // The k-th of n characters turns about the centre by k/n of a full circle.
        frame.translate(g.centerX, g.centerY).rotate(static_cast<double>(k) / n * 360);
        list.items.push_back(DrawList::Text{QString(text[k]), font, bandInk, at, TextAnchor::centre, frame});
    }
    return list;
}

std::vector<DrawList::Lines> DeckMovingDrawing::groove(const DeckGeometry& g, const DeckCanvasFrame& frame) {
    // Eight buckets: colour by loudness in pairs (green, lime, amber, red), with the newer of each
    // pair at 0.95 and the older at 0.4. The two loud pairs use the wider pen. The styled buckets
    // are returned even when nothing is traced.
    std::vector<DrawList::Lines> paths(8);
    for (std::size_t b = 0; b < paths.size(); ++b) {
        static const QColor* const colours[] = {&Palette::green(), &Palette::lime(), &Palette::amber(),
                                                &Palette::red()};
        paths[b].style = StrokeStyle{b < 4 ? 1.1 : 1.6, Qt::FlatCap, Qt::BevelJoin};
        paths[b].colour = *colours[b / 2];
        paths[b].opacity = b % 2 == 0 ? 0.95 : 0.4;
    }
    // The trace shows only when posed or while the arm is above 0.9, nearly down.
    const bool armOn = frame.pose || (frame.motion && frame.motion->arm() > 0.9);
    if (frame.history.size() < 2 || !armOn || (!frame.pose && !frame.motion))
        return paths;

    const double d = g.size;
    const QPointF stylus = g.stylus(1);
    // Points start at the stylus's angle when down, then move on by the turn since their sample.
    const double start = degrees(std::atan2(stylus.y() - g.centerY, stylus.x() - g.centerX));
    const std::span<const float> s = frame.history.last(std::min(frame.history.size(), traceSamples));
    const auto m = static_cast<long>(s.size());
    // The newest points lie near outer and the oldest at inner, inset from the record and label
    // edges.
    const double outer = g.recordRadius - d * 0.03;
    const double inner = g.labelRadius + d * 0.016;

    QPointF previous;
    // Even j lands on sample k and odd j halfway to k + 1. So m samples give 2m - 2 points,
    // running from age m - 1 (t = 1, at inner) down to age 0.5.
    for (long j = 0; j <= 2 * m - 3; ++j) {
        const long k = j / 2;
        const double f = j % 2 == 1 ? 0.5 : 0;
        const double age = static_cast<double>(m - 1 - k) - f;
        const double turned = turnedSince(frame, age);
        const double t = age / static_cast<double>(m - 1);
        // At odd j this is the mean of the two neighbouring samples.
        const double level =
            (1 - f) * s[static_cast<std::size_t>(k)] + (f > 0 ? f * s[static_cast<std::size_t>(k + 1)] : 0.0);
        // Grows with the square of the level's place on the -60..0 scale: 0 dB gives 0.0062 d, -30
        // dB a quarter of that, and -60 or below none.
        const double wobble = level > -60 ? d * 0.0062 * std::pow((std::min(level, 0.0) + 60) / 60, 2) : 0;
        const QPointF point = Angles::point(
            g.centre(), outer - (outer - inner) * t + std::sin(1.9 * j) * wobble, start + turned * 360);
        // Each segment ends at this point and goes to that point's bucket. Silent points draw
        // nothing but still become the next segment's start.
        if (j > 0 && level > -60)
            paths[static_cast<std::size_t>(groovePath(level, t))].lines.emplace_back(previous, point);
        previous = point;
    }
    return paths;
}

std::pair<double, double> DeckMovingDrawing::grooveRadii(const DeckGeometry& g) {
    const double d = g.size;
    // The wobble and the wider pen's half on each side.
    const double reach = d * 0.0062 + 1.6 / 2;
    return {g.labelRadius + d * 0.016 - reach, g.recordRadius - d * 0.03 + reach};
}

std::vector<QPainterPath> DeckMovingDrawing::tickPaths(const DeckGeometry& g) {
    const double d = g.size;
    const double outer = g.hubRadius - d * 0.012;
    const double inner = outer - d * 0.014;
    std::vector<QPainterPath> ticks;
    ticks.reserve(60);
    for (std::size_t i = 0; i < 60; ++i) {
        // Each tick is 6 degrees from the next, with tick 0 at -90 degrees.
        const double angle = static_cast<double>(i) / 60 * 360 - 90;
        ticks.push_back(
            line(Angles::point(g.centre(), inner, angle), Angles::point(g.centre(), outer, angle)));
    }
    return ticks;
}

std::vector<std::pair<QColor, double>> DeckMovingDrawing::tickColours(const DeckCanvasFrame& frame) {
    std::vector<std::pair<QColor, double>> ticks(60);
    // Ticks before `current` take `before`, the current one chalk, and the rest faint grey. A
    // current of 60 or more fills every tick.
    const auto counted = [&](long current, const QColor& before) {
        for (long i = 0; i < 60; ++i)
            ticks[static_cast<std::size_t>(i)] = i < current    ? std::pair{before, 1.0}
                                                 : i == current ? std::pair{Palette::chalk(), 1.0}
                                                                : std::pair{Palette::grey(), 0.28};
    };
    std::visit(Overloaded{
                   [&](const DeckState::Recording&) {
                       // With reduced motion the running second is not shown, and the whole ring
                       // is red.
                       if (frame.reduceMotion) {
                           std::fill(ticks.begin(), ticks.end(), std::pair{Palette::red(), 1.0});
                           return;
                       }
                       // The ring counts seconds within the minute. For example, 75.4 s gives 15:
                       // ticks 0 to 14 red and tick 15 chalk.
                       const double e = frame.pose ? posedTakeSeconds : frame.takeSeconds;
                       counted(static_cast<long>(std::fmod(e, 60)), Palette::red());
                   },
                   [&](const DeckState::Playing& playing) {
                       // Progress over 60 ticks: position 30 of length 120 marks tick 15, and a
                       // length of 0 or less marks tick 0.
                       counted(playing.length > 0 ? static_cast<long>(playing.position / playing.length * 60)
                                                  : 0,
                               Palette::lime());
                   },
                   [&](const auto&) {
                       // Every other state shows the idle ring, with every fifth tick brighter.
                       for (std::size_t i = 0; i < 60; ++i)
                           ticks[i] = {Palette::grey(), i % 5 == 0 ? 0.5 : 0.22};
                   },
               },
               frame.state.value);
    return ticks;
}

DrawList DeckMovingDrawing::secondsRing(const std::vector<QPainterPath>& ticks,
                                        const DeckCanvasFrame& frame) {
    const auto colours = tickColours(frame);
    DrawList list;
    list.items.reserve(ticks.size());
    for (std::size_t i = 0; i < ticks.size() && i < colours.size(); ++i)
        list.items.push_back(DrawList::Stroke{ticks[i], StrokeStyle{i % 5 == 0 ? 2.0 : 1.3, Qt::RoundCap},
                                              colours[i].first, colours[i].second});
    return list;
}

DrawList DeckMovingDrawing::sweep(const DeckGeometry& g, double seconds) {
    // One sweep turn every 2.4 s. At 3.0 s, e is 1.25 and the head stands at 90 degrees.
    const double e = seconds / 2.4;
    const double head = 360 * (e - std::trunc(e));
    DrawList list;
    // Fourteen 5-degree arcs trail behind the head, fading from 0.7 to 0.05 at i = 13.
    for (int i = 0; i < 14; ++i)
        list.items.push_back(
            DrawList::Stroke{Angles::arc(g.centre(), g.platterRadius, head - 5 * i - 5, head - 5 * i),
                             StrokeStyle{g.rimWidth * 0.62}, Palette::lime(), 0.7 * (1 - i / 14.0)});
    return list;
}

DrawList DeckMovingDrawing::canvas(const DeckGeometry& g, const DeckCanvasFrame& frame) {
    DrawList list;
    // Room for the eight groove buckets, 60 ticks and 14 sweep arcs.
    list.items.reserve(8 + 60 + 14);
    // Qt strokes a long wobbling path as a whole, many times slower than its segments one by one.
    for (DrawList::Lines& lines : groove(g, frame))
        if (!lines.lines.empty())
            list.items.push_back(std::move(lines));
    // Appended after the groove, so the ticks come after the trace in the list.
    const DrawList ring = secondsRing(tickPaths(g), frame);
    list.items.insert(list.items.end(), ring.items.begin(), ring.items.end());
    if (frame.state.is<DeckState::Listening>() && !frame.reduceMotion) {
        const DrawList sweeping = sweep(g, frame.sweepSeconds);
        list.items.insert(list.items.end(), sweeping.items.begin(), sweeping.items.end());
    }
    return list;
}

DrawList DeckMovingDrawing::arm(const DeckGeometry& g, bool lit) {
    const double d = g.size;
    const QPointF pivot = g.pivot();
    // Drawn at rest: the arm's direction at amount 0 places the stylus and counterweight.
    const double angle = g.armAngle(0);
    const QPointF along(std::cos(angle), std::sin(angle));
    const QPointF stylus = pivot + g.armLength * along;
    // The counterweight runs 0.085 d from the pivot, opposite the stylus.
    const QPointF counterweight = pivot - d * 0.085 * along;
    const Shadow shadow{QColor::fromRgbF(0, 0, 0, 0.55f), d * 0.006, QPointF(d * 0.007, d * 0.011)};

    // At rest the head's frame is not turned: its offsets are plain.
    const QRectF shell(stylus + QPointF(-d * 0.021, -d * 0.05), stylus + QPointF(d * 0.021, d * 0.016));
    // Two layers share one shadow: first the body, then the pivot cap alone, so the cap's shadow
    // falls across the arm.
    return DrawList{{
        DrawList::BeginLayer{1, BlendMode::normal, shadow},
        DrawList::Fill{circle(pivot, d * 0.05), Palette::panel()},
        DrawList::Stroke{line(pivot, stylus), StrokeStyle{d * 0.014, Qt::RoundCap}, armSilver},
        DrawList::Stroke{line(pivot, counterweight), StrokeStyle{d * 0.042, Qt::FlatCap}, counterweightGrey},
        DrawList::Box{shell, d * 0.008, headGrey},
        DrawList::Fill{circle(stylus + QPointF(0, -d * 0.036), d * 0.0085),
                       faint(Palette::red(), lit ? 1 : 0.22)},
        DrawList::EndLayer{},
        DrawList::BeginLayer{1, BlendMode::normal, shadow},
        DrawList::Fill{circle(pivot, d * 0.021), armSilver},
        DrawList::EndLayer{},
    }};
}

QRectF DeckMovingDrawing::labelBounds(const DeckGeometry& g) {
    // One pixel beyond the label's radius.
    const double r = g.labelRadius + 1;
    return {g.centerX - r, g.centerY - r, 2 * r, 2 * r};
}

QRectF DeckMovingDrawing::armBounds(const DeckGeometry& g) {
    const double d = g.size;
    const QPointF stylus = g.stylus(0);
    // The pivot's base is the widest part; the shadow reaches out by its offset and blur.
    const double shadow = d * 0.03 + 2;
    // The sides span the pivot base's 0.05 d. The top reaches the counterweight's 0.085 d above
    // the pivot, and the bottom the shell's 0.016 d below the stylus at rest.
    return QRectF(QPointF(g.pivotX - d * 0.05, g.pivotY - d * 0.085),
                  QPointF(g.pivotX + d * 0.05, stylus.y() + d * 0.016))
        .adjusted(-shadow, -shadow, shadow, shadow);
}

double DeckMovingDrawing::armTurnDegrees(const DeckGeometry& g, double amount) {
    // The arm's angle at `amount`, measured from π/2 and given in degrees.
    return degrees(g.armAngle(amount) - std::numbers::pi / 2);
}

} // namespace tolvane
