/*
 * Pure geometry worked out from a key's rect, plus two helpers that write into a DrawList or the
 * tooltip; only showHelp touches widgets.
 */
#include "ui/takes/KeyRow.h"

#include "ui/paint/FocusRing.h"
#include "ui/style/Palette.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace tolvane::KeyRow {
namespace {

constexpr double symbolSize = 14;

} // namespace

QRectF key(double right, double middle, double width) {
    // The height is fixed at 20, ten above and ten below `middle`, whatever the width.
    return {right - width, middle - 10, width, 20};
}

QRectF symbolBox(const QRectF& key) {
    return {key.center().x() - symbolSize / 2, key.center().y() - symbolSize / 2, symbolSize, symbolSize};
}

QRectF symbolOutline(const QRectF& key) {
    return symbolBox(key).adjusted(-2, -2, 2, 2);
}

QRectF textOutline(const QRectF& key) {
    return QRectF(key.left() - 4, key.center().y() - 8, key.width() + 8, 16);
}

double ringRoom() {
    // Measured on a default key: a symbol outline 18 wide against a 16 pixel key gives 1, plus the
    // ring's reach.
    return (symbolOutline(key(0, 0)).width() - keySize) / 2 + FocusRing::reach;
}

QColor enabledOrDimmed(QColor colour, bool enabled) {
    if (!enabled)
        colour.setAlphaF(0.35f);
    return colour;
}

void addProgress(DrawList& list, const QRectF& track, double done) {
    list.items.push_back(DrawList::Box{track, track.height() / 2, Palette::grey(), 0.3});
    // Clamps `done` to 0 through 1; a NaN fails done > 0 and counts as nothing done.
    const double held = done > 0 ? std::min(done, 1.0) : 0.0;
    if (held > 0)
        list.items.push_back(
            DrawList::Box{QRectF(track.left(), track.top(), track.width() * held, track.height()),
                          track.height() / 2, Palette::lime()});
}

bool showHelp(QWidget& widget, QHelpEvent& event, const QString& help) {
    if (help.isEmpty()) {
        QToolTip::hideText();
        event.ignore();
    } else {
        QToolTip::showText(event.globalPos(), help, &widget);
    }
    // True either way, so the help event is taken as handled by the view.
    return true;
}

} // namespace tolvane::KeyRow
