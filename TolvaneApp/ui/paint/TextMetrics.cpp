#include "ui/paint/TextMetrics.h"

#include <QFontMetricsF>
#include <QHash>

#include <unordered_map>

namespace tolvane {
namespace {

/** Enough for every text a window shows at once; past it the kept answers start afresh. */
constexpr qsizetype kept = 4096;

struct Key {
    FontSpec style;
    QString text;

    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        return qHashMulti(0, static_cast<int>(key.style.face), key.style.size,
                          static_cast<int>(key.style.weight), key.style.letterSpacing, key.text);
    }
};

TextMetrics measured(const FontSpec& style, const QString& text) {
    TextMetrics metrics;
    metrics.exact = Fonts::exact(style);
    const QFontMetricsF font(metrics.exact.font);
    const double scale = metrics.exact.scale;
    metrics.width = font.horizontalAdvance(text) * scale;
    metrics.ascent = font.ascent() * scale;
    metrics.descent = font.descent() * scale;
    // The glyphs' own outlines: the line's box would reach into the rows above and below.
    const QRectF ink = font.tightBoundingRect(text);
    metrics.ink = QRectF(ink.left() * scale, ink.top() * scale, ink.width() * scale, ink.height() * scale);
    return metrics;
}

} // namespace

TextMetrics TextMetrics::of(const FontSpec& style, const QString& text) {
    thread_local std::unordered_map<Key, TextMetrics, KeyHash> answers;
    Key key{style, text};
    if (const auto found = answers.find(key); found != answers.end())
        return found->second;
    if (static_cast<qsizetype>(answers.size()) >= kept)
        answers.clear();
    return answers.emplace(std::move(key), measured(style, text)).first->second;
}

} // namespace tolvane
