#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class MeterView;
class ModelBridge;
class WaveformStrip;

/**
    The main window for now, small on purpose until the deck replaces it: the source's name, the
    level meter, the waveform strip, Record/Stop and the model's message, all read from the model
    through the bridge. It holds the pre-take meter while it is shown. GUI thread only; the bridge
    and its model must outlive the window.
*/
class RecordWindow : public QWidget {
public:
    explicit RecordWindow(ModelBridge& bridge, QWidget* parent = nullptr);
    ~RecordWindow() override;

    QPushButton* recordButton() const { return record_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void holdMeter(bool hold);

    ModelBridge& bridge_;
    QLabel* source_;
    MeterView* meter_;
    WaveformStrip* strip_;
    QPushButton* record_;
    QLabel* message_;
    bool holdsMeter_ = false;
};

} // namespace tolvane
