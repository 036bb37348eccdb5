#pragma once

#include "model/DeckState.h"
#include "ui/controls/KeyPress.h"
#include "ui/controls/StartStopKeyFace.h"

#include <functional>

namespace tolvane {

/**
    The key that starts and stops a take, the application's main control: a 112 × 50 KeyPress
    whose caption, lamp, help text and accessibility label follow the deck state the host passes
    (StartStopKeyFace). A press calls the host's action once; the key decides nothing itself, so
    the host's action must do what the face promises. Hosts disable it while a take is starting.
    GUI thread only.
*/
class StartStopKey : public KeyPress {
public:
    explicit StartStopKey(QWidget* parent = nullptr);

    void setState(const DeckState& state);
    const DeckState& state() const { return state_; }
    const StartStopKeyFace& face() const { return face_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, QSizeF size) override;

private:
    void applyFace(StartStopKeyFace face);

    DeckState state_{DeckState::NoSource{}};
    StartStopKeyFace face_;
    std::function<void()> action_;
};

} // namespace tolvane
