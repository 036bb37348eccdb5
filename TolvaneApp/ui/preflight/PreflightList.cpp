/*
 * Shows PreflightRows as a column of widgets that is rebuilt whole whenever the rows change.
 * setFindings() stores the findings, derives the rows from them, and rebuilds only when the
 * derived rows differ, so changes the rows don't show cost nothing. Each row is a RowSymbol beside
 * a nested column of wrapping plain-text labels.
 */
#include "ui/preflight/PreflightList.h"

#include "ui/paint/Symbols.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"
#include "ui/style/TextStyles.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr FontSpec titleFont = TextStyles::body;
constexpr FontSpec adviceFont = TextStyles::callout;
constexpr FontSpec symbolFont{FontFace::system, 11, FontWeight::bold};
constexpr int symbolColumn = 14;

/** The row's symbol, centred in its column on the title's first line. */
class RowSymbol final : public QWidget {
public:
    RowSymbol(Symbol symbol, QColor colour, QWidget* parent)
        : QWidget(parent), symbol_(symbol), colour_(colour) {
        // The height is one line of the title font, rounded up. With AlignTop, this keeps the
        // symbol level with the title's first line even when the title wraps.
        setFixedSize(symbolColumn,
                     static_cast<int>(std::ceil(QFontMetricsF(Fonts::font(titleFont)).height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const double side = symbolFont.size;
        // The symbol is drawn in a square as wide as the symbol font's size, centred. For example,
        // 11 in the 14-wide column leaves 1.5 pixels on each side.
        Symbols::paint(painter, symbol_, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                       colour_);
    }

private:
    Symbol symbol_;
    QColor colour_;
};

QLabel* textLabel(const QString& text, const FontSpec& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::font(font));
    setTextColour(*label, colour);
    label->setWordWrap(true);
    // Plain text, so a title or advice from a finding is never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

PreflightList::PreflightList(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    // Empty findings yield the listening line, so a new list shows it before any setFindings()
    // call.
    rows_ = PreflightRows::of(findings_);
    rebuild();
}

void PreflightList::setFindings(std::vector<PreflightFinding> findings) {
    // There are two checks: this one skips all work for equal findings, and the one below skips
    // the rebuild when different findings give equal rows.
    if (findings == findings_)
        return;
    findings_ = std::move(findings);
    PreflightRows rows = PreflightRows::of(findings_);
    if (rows == rows_)
        return;
    rows_ = std::move(rows);
    rebuild();
}

void PreflightList::rebuild() {
    // Takes out every item from the last rebuild, including the row widgets, any nested layout and
    // the trailing stretch, and deletes them.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        delete item->layout();
        delete item;
    }
    if (rows_.listening)
        column_->addWidget(textLabel(*rows_.listening, titleFont, Palette::grey(), this));
    for (const PreflightRow& row : rows_.rows) {
        auto* line = new QWidget(this);
        auto* items = new QHBoxLayout(line);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(8);
        items->addWidget(new RowSymbol(row.symbol, row.colour, line), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(row.title, titleFont, Palette::chalk(), line));
        if (!row.advice.isEmpty())
            texts->addWidget(textLabel(row.advice, adviceFont, Palette::grey(), line));
        items->addLayout(texts, 1);
        column_->addWidget(line);
    }
    // The stretch keeps the rows at the top when the list is taller than its content.
    column_->addStretch(1);
}

} // namespace tolvane
