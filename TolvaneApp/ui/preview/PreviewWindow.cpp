/*
 * Lays out the device label, both meters and the waveform strip, then tries to start a PreviewFeed
 * on the chosen input and routes each update into the three views. When there is no device or the
 * capture fails, the label shows the reason and the views get no feed.
 */
#include "ui/preview/PreviewWindow.h"

#include "capture/CaptureError.h"
#include "sources/AudioHardware.h"
#include "ui/deck/WaveformStrip.h"
#include "ui/meter/MeterView.h"
#include "ui/preview/PreviewFeed.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tolvane {
namespace {

constexpr int meterSegments = 56;

// Prefers the default input, then the first listed input, and gives nothing when there are no
// inputs.
std::optional<std::string> listenedDevice() {
    if (auto uid = AudioHardware::defaultInputUID())
        return uid;
    const auto inputs = AudioHardware::inputDevices();
    if (inputs.empty())
        return std::nullopt;
    return inputs.front().uid;
}

} // namespace

PreviewWindow::PreviewWindow(Executor& executor, QWidget* parent)
    : QWidget(parent), source_(new QLabel(this)), meter_(new MeterView(false, meterSegments, this)),
      compactMeter_(new MeterView(true, meterSegments, this)), strip_(new WaveformStrip(30, this)) {
    setWindowTitle(QStringLiteral("Tolvane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(source_);
    layout->addWidget(meter_);
    layout->addWidget(compactMeter_);
    layout->addWidget(strip_);
    resize(460, layout->sizeHint().height());

    const auto uid = listenedDevice();
    if (!uid) {
        source_->setText(QStringLiteral("No input device to listen to."));
        return;
    }
    try {
        // feed_ is the last member, so it is destroyed, cancelling its timer, before QWidget's
        // destructor deletes the child views that this listener writes to.
        feed_ = std::make_unique<PreviewFeed>(
            *uid, executor, [this](const MeterLevels& levels, const std::vector<float>& history) {
                meter_->setLevels(levels);
                compactMeter_->setLevels(levels);
                strip_->setHistory(history);
            });
        source_->setText(QString::fromStdString(feed_->deviceName()));
    } catch (const CaptureError& error) {
        // A CaptureError leaves feed_ empty and puts the error's text where the device name would
        // be.
        source_->setText(QString::fromStdString(error.what()));
    }
}

// Defined here, where PreviewFeed is a complete type, so the unique_ptr can delete it.
PreviewWindow::~PreviewWindow() = default;

} // namespace tolvane
