#pragma once

#include "ui/snapshot/SnapshotRequest.h"

#include <QWidget>

#include <memory>
#include <string>

namespace tolvane {

class AppModel;
class Clock;
class Executor;

/**
    Builds the widget of one snapshot scene on sample data, wrapped as the scene table says (fixed
    frame, faceplate or plain background), ready for the offscreen renderer. The models it makes
    run on inert services at the given executor and clock, so nothing of the user's is read or
    written. GUI thread only.
*/
class SnapshotScenes {
public:
    SnapshotScenes(Executor& executor, Clock& clock);

    struct Scene {
        /**
            Objects the widget relies on (models, bridges). Declared first so that they outlive the
            widget: views still reach the bridge while they are hidden and destroyed.
        */
        std::shared_ptr<void> keep = nullptr;
        std::unique_ptr<QWidget> widget;
        /** Alerts bring their window's own background; everything else is captured over clear. */
        bool withBackground = false;
    };

    /** The scene for `request`; `takesFolder` is the folder the takes scene shows. */
    Scene build(const SnapshotRequest& request, const std::filesystem::path& takesFolder = {});

private:
    Scene deck(const SnapshotRequest& request);
    Scene mainWindow(const SnapshotRequest& request, const std::filesystem::path& takesFolder);
    std::shared_ptr<AppModel> sampleModel(bool advanced, bool silent);
    Scene alert(const SnapshotRequest& request);
    Scene menu();
    Scene settingsFull();
    Scene setup(const SnapshotRequest& request);
    Scene rigScene(const SnapshotRequest& request);

    Executor& executor_;
    Clock& clock_;
};

} // namespace tolvane
