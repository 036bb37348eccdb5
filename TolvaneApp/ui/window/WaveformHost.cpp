#include "ui/window/WaveformHost.h"

#include "ui/bridge/ModelBridge.h"
#include "ui/deck/WaveformStrip.h"

#include <QVBoxLayout>

namespace tolvane {

WaveformHost::WaveformHost(const WindowHost& host, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* strip = new WaveformStrip(30, this);
    // It stands on the window's faceplate: it lays the plate beneath its bars itself.
    strip->setOnFaceplate(true);
    layout->addWidget(strip);
    const auto model = host.model;
    auto show = [strip, model] { strip->setHistory(model->history()); };
    host.bridge->watch(this, {AppModel::Field::history}, show);
    show();
}

} // namespace tolvane
