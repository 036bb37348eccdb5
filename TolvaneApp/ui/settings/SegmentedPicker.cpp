/*
 * Draws a row of text segments, each as wide as its own label, inside a rounded frame, with at
 * most one segment highlighted as selected. It reports picks through onPick and never selects
 * anything itself; the owner calls setSelected(). segmentRect() is the single source of geometry
 * for painting, hit testing and sizeHint. A mouse pick needs the press and the release on the same
 * segment, and Left or Right steps from the selection, clamped at the ends.
 */
#include "ui/settings/SegmentedPicker.h"

#include "ui/controls/FocusStop.h"
#include "ui/settings/DisabledLook.h"
#include "ui/style/Fonts.h"
#include "ui/style/Palette.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace tolvane {
namespace {

constexpr int pickerHeight = 20;
constexpr int padding = 8;
constexpr int minimumSegment = 32;
constexpr double radius = 5;
const FontSpec labelFont{FontFace::system, 11, FontWeight::medium};

} // namespace

SegmentedPicker::SegmentedPicker(QStringList segments, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)) {
    setFont(Fonts::font(labelFont));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusStop::installRing(*this, radius);
    setCursor(Qt::PointingHandCursor);
}

void SegmentedPicker::setSelected(std::optional<int> index) {
    if (index == selected_)
        return;
    selected_ = index;
    // An index outside the list gives an empty description, because QStringList::value returns a
    // default string when out of range.
    setAccessibleDescription(selected_ ? segments_.value(*selected_) : QString());
    update();
}

QRect SegmentedPicker::segmentRect(int index) const {
    const QFontMetrics metrics(font());
    // Each segment is as wide as its own label, as the platform's small pickers are: a row of equal
    // segments as wide as the widest would not fit beside its title in the settings column.
    const auto width = [&](int segment) {
        // For example, a label 20 pixels wide gives max(32, 20 + 16) = 36.
        return std::max(minimumSegment, metrics.horizontalAdvance(segments_[segment]) + 2 * padding);
    };
    int left = 0;
    // Sums the widths of all earlier segments, so each call costs time in proportion to the index.
    for (int i = 0; i < index; ++i)
        left += width(i);
    // An index at or past the end gives a zero-width rect whose left edge is the total width;
    // sizeHint relies on this.
    return {left, 0, index < segments_.size() ? width(index) : 0, pickerHeight};
}

QSize SegmentedPicker::sizeHint() const {
    return {segmentRect(static_cast<int>(segments_.size())).left(), pickerHeight};
}

int SegmentedPicker::segmentAt(QPoint point) const {
    for (int i = 0; i < segments_.size(); ++i)
        if (segmentRect(i).contains(point))
            return i;
    // -1 when the point lies past the last segment or outside the picker's height.
    return -1;
}

void SegmentedPicker::pick(int index) {
    // Ignores indices out of range, such as segmentAt's -1, and does nothing without an onPick.
    if (index >= 0 && index < segments_.size() && onPick)
        onPick(index);
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(disabledOpacity);
    // The half-pixel inset puts the 1-pixel border on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Palette::grey(), 1));
    painter.setBrush(Palette::ink());
    painter.drawRoundedRect(frame, radius, radius);
    painter.setFont(font());
    for (int i = 0; i < segments_.size(); ++i) {
        const QRectF area = segmentRect(i);
        const bool picked = selected_ == i;
        if (picked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(i == pressed_ ? Palette::lime().darker(115) : Palette::lime());
            painter.drawRoundedRect(area.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5, radius - 1.5);
        } else if (i > 0 && selected_ != i - 1) {
            painter.setPen(QPen(Palette::grey().darker(150), 1));
            painter.drawLine(QPointF(area.left(), 4.5), QPointF(area.left(), pickerHeight - 4.5));
        }
        // Selected text is ink on lime; the text under a held press turns grey.
        painter.setPen(picked ? Palette::ink() : (i == pressed_ ? Palette::grey() : Palette::chalk()));
        painter.drawText(area, Qt::AlignCenter, segments_[i]);
    }
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    // Any button other than the left one records -1, so its release picks nothing.
    pressed_ = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
    update();
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    // pressed_ is cleared before pick(), so onPick runs with no pressed segment recorded.
    const int pressed = std::exchange(pressed_, -1);
    update();
    if (pressed >= 0 && segmentAt(event->position().toPoint()) == pressed)
        pick(pressed);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing selected, Right starts from -1 and lands on 0, and Left starts from size and
    // lands on the last segment. For example, with 3 segments and 2 selected, Right clamps to 2
    // and picks it again.
    const int from = selected_.value_or(step > 0 ? -1 : static_cast<int>(segments_.size()));
    pick(std::clamp(from + step, 0, static_cast<int>(segments_.size()) - 1));
}

void SegmentedPicker::changeEvent(QEvent* event) {
    // Disabling during a press drops the pressed look; the later release then finds -1 and picks
    // nothing.
    if (event->type() == QEvent::EnabledChange)
        pressed_ = -1;
    QWidget::changeEvent(event);
}

} // namespace tolvane
