#pragma once

#include "ui/window/WindowHost.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace tolvane {

class PlayLastTakeButton;
class PlaybackBar;
class SourceMenu;
class StartStopKey;

/**
    The row under the simple deck and under the takes page: the start/stop key, then, with no take
    on the deck, the compact source menu over the status text and the play-last-take button (not
    on the takes page); with a take on the deck, its date over the playback bar. The key runs the
    window's `keyAction` and, as every key of the window, is disabled while a take is starting.
    Everything follows the model through the bridge. GUI thread only.
*/
class ControlsRow : public QWidget {
public:
    ControlsRow(const WindowHost& host, std::function<void()> keyAction, bool offersLastTake,
                QWidget* parent = nullptr);

    /** The start/stop key, wired to the model: its face follows the deck, disabled while starting. */
    static StartStopKey* takeKey(const WindowHost& host, std::function<void()> action, QWidget* parent);

    StartStopKey* key() const { return key_; }
    QLabel* status() const { return status_; }
    QLabel* takeDate() const { return date_; }
    PlayLastTakeButton* playLastTake() const { return lastTake_; }

private:
    void refresh();

    std::shared_ptr<AppModel> model_;
    StartStopKey* key_;
    QWidget* sourceColumn_;
    QLabel* status_;
    PlayLastTakeButton* lastTake_ = nullptr;
    QWidget* playingColumn_;
    QLabel* date_;
};

} // namespace tolvane
