#pragma once

#include "model/AppModel.h"
#include "ui/controls/PlaybackControls.h"
#include "ui/controls/SymbolButton.h"

#include <memory>
#include <optional>

namespace tolvane {

class ModelBridge;

/**
    The button that puts the newest take on the deck: a lime play symbol in a 34 × 34 square,
    "Play the Last Take". It reads the model's takes, running take and starting flag
    (PlayLastTakeFace) through the bridge; a press plays the newest take as it is at that moment,
    which pauses or resumes it when it is on the deck already, and does nothing without one. GUI
    thread only, where the model's executor runs; the bridge must outlive the button.
*/
class PlayLastTakeButton : public SymbolButton {
public:
    explicit PlayLastTakeButton(ModelBridge& bridge, QWidget* parent = nullptr);

    const PlayLastTakeFace& face() const { return *face_; }

private:
    void refresh();

    std::shared_ptr<AppModel> model_;
    std::optional<PlayLastTakeFace> face_; ///< what is shown; none before the first refresh
};

} // namespace tolvane
