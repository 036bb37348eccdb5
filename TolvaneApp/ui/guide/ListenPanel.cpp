/*
 * Builds the listen stage's row: the play mark, the texts over the meter, and the key. It drives
 * the row from the model. Every watched change rebuilds content_ in refresh, then lets
 * levelsChanged time the heard stretch, which calls next once that stretch is long enough. The
 * detection loop and the stretch exist only between show and hide: showEvent makes fresh ones when
 * no loop exists, and hideEvent drops the loop. press either advances or asks for an explicit
 * detection, depending on the key content refresh last set.
 */
#include "ui/guide/ListenPanel.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/bridge/ViewFields.h"
#include "ui/guide/GuideCanvas.h"
#include "ui/guide/GuideLabel.h"
#include "ui/guide/GuideMarks.h"
#include "ui/guide/ListenDetectionLoop.h"
#include "ui/guide/PanelKey.h"
#include "ui/meter/MeterView.h"
#include "ui/style/Palette.h"
#include "ui/style/TextColour.h"
#include "ui/style/TextStyles.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int meterSegments = 56;

} // namespace

ListenPanel::ListenPanel(ModelBridge& bridge, Executor& executor, const Clock& clock, bool reduceMotion,
                         std::function<void()> next, QWidget* parent)
    : QWidget(parent), bridge_(bridge), executor_(executor), clock_(clock), reduceMotion_(reduceMotion),
      next_(std::move(next)), content_(ListenContent::of(ListenInputs::of(bridge.model()))), stretch_(clock) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 40);
    row->setSpacing(30);

    mark_ = new GuideCanvas(
        [this](QSizeF size) {
            // The pulse is recomputed at every paint from the mark's active flag and the monotonic
            // clock.
            const double pulse =
                GuideMarks::playPulse(content_.markActive, reduceMotion_, clock_.monotonicSeconds());
            return GuideMarks::playMark(pulse, size);
        },
        this);
    mark_->setFixedSize(70, 84);
    row->addWidget(mark_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    heading_ = guideLabel({}, {FontFace::alternate, 30, FontWeight::bold}, Palette::chalk(), false, this);
    warning_ = guideLabel({}, TextStyles::body, Palette::amber(), true, this);
    status_ = guideLabel({}, TextStyles::body, Palette::grey(), true, this);
    meter_ = new MeterView(true, meterSegments, this);
    meter_->setFixedWidth(360);
    texts->addStretch(1);
    texts->addWidget(heading_);
    texts->addWidget(warning_);
    texts->addWidget(status_);
    texts->addSpacing(4);
    texts->addWidget(meter_);
    texts->addStretch(1);
    row->addLayout(texts);
    row->addStretch(1);
    row->addSpacing(20);

    key_ = new PanelKey(
        {}, {}, [this] { press(); }, this);
    row->addWidget(key_, 0, Qt::AlignVCenter);

    using Field = AppModel::Field;
    // The source-name fields are joined in so that the status line follows the selected source's
    // name.
    const auto fields = ViewFields::joined(
        {Field::selected, Field::detecting, Field::recorder, Field::levels, Field::microphoneAllowed},
        ViewFields::sourceName);
    bridge_.watch(this, fields, [this] {
        // refresh runs first so that content_.heard matches the reading levelsChanged times.
        refresh();
        levelsChanged();
    });
    refresh();
}

ListenPanel::~ListenPanel() = default;

void ListenPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window's own mapping shows it again without a hide between: the loop goes on as it was.
    if (!loop_) {
        // A fresh baseline and stretch keep an earlier showing's readings from counting toward the
        // heard stretch.
        lastLevels_ = bridge_.model().levels();
        stretch_ = HeardStretch(clock_);
        // The loop holds the model weakly, so it is given the model's shared pointer.
        loop_ = std::make_unique<ListenDetectionLoop>(bridge_.model().shared_from_this(), executor_);
    }
    refresh();
}

void ListenPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Dropping the loop ends its checks until the next showing.
    loop_.reset();
    mark_->setRunning(false);
}

void ListenPanel::refresh() {
    content_ = ListenContent::of(ListenInputs::of(bridge_.model()));
    heading_->setText(QString::fromStdString(content_.heading));
    // The warning and the status line show one at a time: the warning whenever there is one.
    warning_->setVisible(content_.warning.has_value());
    warning_->setText(QString::fromStdString(content_.warning.value_or("")));
    status_->setVisible(!content_.warning);
    status_->setText(QString::fromStdString(content_.status));
    setTextColour(*status_, colourOf(content_.statusTone));
    meter_->setLevels(bridge_.model().levels());
    key_->setTitle(QString::fromStdString(content_.key.title));
    key_->setLamp(colourOf(content_.key.lamp));
    key_->setEnabled(content_.key.enabled);
    // Only NEXT is the default key, so Return never starts a detection.
    key_->setDefault(content_.key.advances);
    mark_->setRunning(isVisible() && content_.markActive && !reduceMotion_);
    mark_->update();
}

void ListenPanel::levelsChanged() {
    const MeterLevels levels = bridge_.model().levels();
    // Same guard as the level panel: hidden panels and unchanged readings are ignored.
    if (!isVisible() || levels == lastLevels_)
        return;
    lastLevels_ = levels;
    // The stretch only sees changed readings. For example, heard readings at 0, 1.0 and 1.6 s with
    // a 1.5 s stretch make the third reading call next.
    if (stretch_.levelsChanged(content_.heard) && next_)
        next_();
}

void ListenPanel::press() {
    if (content_.key.advances) {
        if (next_)
            next_();
        return;
    }
    // The explicit kind: dropped by the model while a detection runs.
    bridge_.model().detectSources(true);
}

} // namespace tolvane
