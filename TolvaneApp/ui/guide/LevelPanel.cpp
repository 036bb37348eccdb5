/*
 * Builds the level stage's row of gauge, text column and FINISH key, and keeps it in step with the
 * model through the bridge. On each watched change, levelsChanged feeds the coach first, then
 * refresh rebuilds content_ and pushes it into the labels, the key, the gauge's accessibility text
 * and its running state. The gauge's draw callback reads content_ and the coach's hold at every
 * paint, so refresh has to set content_ before update is called. The headline label is not in the
 * layout: an event filter keeps it standing on the bottom of a fixed-height box.
 */
#include "ui/guide/LevelPanel.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/guide/GuideCanvas.h"
#include "ui/guide/GuideLabel.h"
#include "ui/guide/KnobCoachDrawing.h"
#include "ui/guide/KnobGauge.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/StageSpring.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

// The 64-pixel line is taller than the 56-pixel box below.
const FontSpec headlineFont{FontFace::condensed, 64, FontWeight::bold};
constexpr int headlineBoxHeight = 56;

/**
    The headline, set at the bottom of its box. The 64-pixel line is taller than the box, so the
    label is as tall as the line and stands out above the box instead of losing the letters' tops.
    It keeps to its column: a narrow window sets it smaller rather than cutting it.
*/
class HeadlineLabel final : public QLabel {
public:
    explicit HeadlineLabel(QWidget* parent) : QLabel(parent) { setFont(Fonts::font(headlineFont)); }

    // Rounded up so a fractional line height never cuts off the letters.
    static int lineHeight() { return int(std::ceil(QFontMetricsF(Fonts::font(headlineFont)).height())); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font = this->font();
        // Scales the pixel size by width over natural width. Text 600 px wide in a 300 px label
        // drops a 64-pixel font to 32. The check on width() skips an unlaid label, and max keeps
        // at least 1 pixel.
        const double natural = QFontMetricsF(font).horizontalAdvance(text());
        if (natural > width() && width() > 0)
            font.setPixelSize(std::max(1, int(font.pixelSize() * width() / natural)));
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignBottom), text());
    }
};

} // namespace

LevelPanel::LevelPanel(ModelBridge& bridge, const Clock& clock, const Rig& rig, bool reduceMotion,
                       std::function<void()> finish, QWidget* parent)
    : QWidget(parent), bridge_(bridge), clock_(clock), rig_(rig), reduceMotion_(reduceMotion), coach_(clock) {
    auto* row = new QHBoxLayout(this);
    // A negative margin would read as the style's default: the guide places the panel further out.
    row->setContentsMargins(0, 0, 0, 24);
    row->setSpacing(34);

    gauge_ = new GuideCanvas(
        [this](QSizeF size) {
            // The gauge shows the live peak from the model, while the advice and hold come from
            // the last refresh. The time is read from the monotonic clock at every paint, so the
            // chevrons move only while the canvas repaints.
            const AppModel& model = bridge_.model();
            const double time =
                KnobGauge::chevronTime(std::nullopt, reduceMotion_, clock_.monotonicSeconds());
            return KnobCoachDrawing::draw(LevelCoach::peak(model.levels()), content_.advice, coach_.held(),
                                          time, size);
        },
        this);
    // A fixed square keeps the drawing's canvas square.
    gauge_->setFixedSize(224, 224);
    gauge_->setAccessibleName(QStringLiteral("Level coach"));
    row->addWidget(gauge_, 0, Qt::AlignVCenter);

    auto* column = new QWidget(this);
    column->setMaximumWidth(460);
    auto* texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(10);
    headlineBox_ = new QWidget(column);
    headlineBox_->setFixedHeight(headlineBoxHeight);
    // The filter lets the headline follow the box whenever the layout moves or resizes it.
    headlineBox_->installEventFilter(this);
    // Parented to the column but never added to its layout, so its geometry can be set taller than
    // the box.
    headline_ = new HeadlineLabel(column);
    setTextColour(*headline_, Palette::chalk());
    headline_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    explanation_ = guideLabel({}, TextStyles::body, Palette::grey(), true, column);
    texts->addStretch(1);
    texts->addWidget(headlineBox_);
    texts->addWidget(guideLabel(QString::fromStdString(rig_.knob),
                                {FontFace::alternate, 20, FontWeight::bold}, Palette::chalk(), true, column));
    texts->addWidget(explanation_);
    texts->addWidget(guideLabel(QString::fromStdString(rig_.levelControl), TextStyles::callout,
                                Palette::grey(), true, column));
    texts->addStretch(1);
    row->addWidget(column, 1);
    // The expanding spacer pushes FINISH to the far end of the row.
    row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding));

    finish_ = new PanelKey(QStringLiteral("FINISH"), Palette::lime(), std::move(finish), this);
    finish_->setDefault(true);
    row->addWidget(finish_, 0, Qt::AlignVCenter);

    bridge_.watch(this, {AppModel::Field::selected, AppModel::Field::levels}, [this] {
        // Runs the lock rule before refresh, so content_ already shows the lock. The fade happens
        // only on the reading that locks.
        const bool locks = levelsChanged();
        refresh();
        if (locks && !reduceMotion_)
            for (QWidget* part : std::initializer_list<QWidget*>{headline_, explanation_, finish_})
                StageSpring::fadeIn(part);
    });
    refresh();
}

bool LevelPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == headlineBox_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QRect box = headlineBox_->geometry();
        const int height = std::max(box.height(), HeadlineLabel::lineHeight());
        // Aligns the label's bottom with the box's bottom. For a box at y 100 with height 56 and a
        // 70-pixel line, the label spans y 86 to 155, rising 14 px above the box.
        headline_->setGeometry(box.left(), box.bottom() + 1 - height, box.width(), height);
    }
    return QWidget::eventFilter(watched, event);
}

void LevelPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Takes the current reading as the baseline, so the levels already present on showing are not
    // counted as a change.
    lastLevels_ = bridge_.model().levels();
    refresh();
}

void LevelPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stops the gauge's animation; refresh starts it again only while the panel is visible.
    gauge_->setRunning(false);
}

bool LevelPanel::levelsChanged() {
    const AppModel& model = bridge_.model();
    // Hidden panels and repeated equal readings skip the lock rule, so a change of only the
    // selection does not count as a reading.
    if (!isVisible() || model.levels() == lastLevels_)
        return false;
    lastLevels_ = model.levels();
    return coach_.tick(model.selected().has_value(), model.levels());
}

void LevelPanel::refresh() {
    const AppModel& model = bridge_.model();
    content_ = coach_.content(rig_, model.selected().has_value(), model.levels());
    headline_->setText(QString::fromStdString(content_.headline));
    setTextColour(*headline_, colourOf(content_.headlineTone));
    explanation_->setText(QString::fromStdString(content_.explanation));
    finish_->setVisible(content_.showsFinish);
    gauge_->setAccessibleDescription(
        QString::fromStdString(LevelAdvices::accessibilityValue(content_.advice)));
    // The gauge runs only while the panel is shown and the advice has chevrons.
    gauge_->setRunning(isVisible() && KnobGauge::runs(content_.advice, std::nullopt, reduceMotion_));
    gauge_->update();
}

} // namespace tolvane
