/*
 * Lays out a column of widgets that read from the model. The constructor fills each widget once,
 * and the bridge calls the same lambdas when the watched fields change. The meter hold follows
 * visibility through showEvent and hideEvent. holdsMeter_ keeps retain and release paired, and the
 * destructor releases any hold still taken.
 */
#include "ui/shell/RecordWindow.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/bridge/ViewFields.h"
#include "ui/deck/WaveformStrip.h"
#include "ui/meter/MeterView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {
namespace {

// Passed to MeterView as its number of segments.
constexpr int meterSegments = 56;

} // namespace

// Every child widget is parented to this window, so Qt deletes them with it.
RecordWindow::RecordWindow(ModelBridge& bridge, QWidget* parent)
    : QWidget(parent), bridge_(bridge), source_(new QLabel(this)),
      meter_(new MeterView(false, meterSegments, this)), strip_(new WaveformStrip(30, this)),
      record_(new QPushButton(this)), message_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Tolvane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(14);
    source_->setTextFormat(Qt::PlainText);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    layout->addWidget(source_);
    layout->addWidget(meter_);
    layout->addWidget(strip_);
    layout->addWidget(record_);
    layout->addWidget(message_);
    layout->addStretch(1);
    // The height comes from the layout's size hint, so every row fits at the fixed width of 480.
    resize(480, layout->sizeHint().height());

    AppModel& model = bridge_.model();
    // Captures the model by reference, which relies on the model outliving the window.
    connect(record_, &QPushButton::clicked, this, [&model] { model.toggleTake(); });

    auto showSource = [this, &model] { source_->setText(QString::fromStdString(model.sourceName())); };
    auto showLevels = [this, &model] { meter_->setLevels(model.deckLevels()); };
    auto showHistory = [this, &model] { strip_->setHistory(model.deckHistory()); };
    auto showTake = [this, &model] {
        record_->setText(model.recorder() ? QStringLiteral("Stop") : QStringLiteral("Record"));
    };
    auto showMessage = [this, &model] {
        message_->setText(QString::fromStdString(model.errorMessage().value_or("")));
    };
    bridge_.watch(this, ViewFields::sourceName, showSource);
    bridge_.watch(this, ViewFields::deckLevels, showLevels);
    bridge_.watch(this, ViewFields::deckHistory, showHistory);
    bridge_.watch(this, {AppModel::Field::recorder}, showTake);
    bridge_.watch(this, {AppModel::Field::errorMessage}, showMessage);
    // The watchers cover later changes; these calls show the present values once.
    showSource();
    showLevels();
    showHistory();
    showTake();
    showMessage();
}

RecordWindow::~RecordWindow() {
    // Releases a hold still taken when the window goes away; holdMeter ignores the call when
    // nothing is held.
    holdMeter(false);
}

void RecordWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    holdMeter(true);
}

void RecordWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    holdMeter(false);
}

void RecordWindow::holdMeter(bool hold) {
    // Repeated show or hide events change nothing, so retainMeter and releaseMeter alternate one
    // to one.
    if (hold == holdsMeter_)
        return;
    holdsMeter_ = hold;
    if (hold)
        bridge_.model().retainMeter();
    else
        bridge_.model().releaseMeter();
}

} // namespace tolvane
