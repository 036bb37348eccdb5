#pragma once

#include "support/Executor.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace tolvane {

class MeterView;
class PreviewFeed;
class WaveformStrip;

/**
    The window the application opens until its main window exists: the name of the device it
    listens to, the full and the compact level meter and the waveform strip, fed by a PreviewFeed
    on the process's default input device (or its first one). Says so in place of the name when
    there is nothing to listen to. GUI thread only; the executor must outlive the window.
*/
class PreviewWindow : public QWidget {
public:
    explicit PreviewWindow(Executor& executor, QWidget* parent = nullptr);
    ~PreviewWindow() override;

private:
    QLabel* source_;
    MeterView* meter_;
    MeterView* compactMeter_;
    WaveformStrip* strip_;
    std::unique_ptr<PreviewFeed> feed_;
};

} // namespace tolvane
