#pragma once

#include "model/AppModel.h"
#include "ui/controls/PlaybackControls.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace tolvane {

class ModelBridge;
class Scrubber;
class SymbolButton;

/**
    The row of controls for the take on the deck, 12 pixels apart: play/pause (also the space bar,
    while the bar is shown), the scrubber, the position text and stop. It reads the model's
    playback pause, position and length through the bridge and calls togglePause(), seek() and
    stopPlayback(). Hosts show it only while a take is on the deck. GUI thread only, where the
    model's executor runs; the bridge must outlive the bar.
*/
class PlaybackBar : public QWidget {
public:
    explicit PlaybackBar(ModelBridge& bridge, QWidget* parent = nullptr);

    const PlaybackBarFace& face() const { return *face_; }
    SymbolButton* playButton() const { return play_; }
    Scrubber* scrubber() const { return scrubber_; }
    SymbolButton* stopButton() const { return stop_; }

private:
    void refresh();

    std::shared_ptr<AppModel> model_;
    std::optional<PlaybackBarFace> face_; ///< what is shown; none before the first refresh
    SymbolButton* play_;
    Scrubber* scrubber_;
    QLabel* position_;
    SymbolButton* stop_;
};

} // namespace tolvane
