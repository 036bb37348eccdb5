/*
 * A KeyPress subclass that keeps the last deck state, derives its face from it with
 * StartStopKeyFace::of, and applies that face to the tool tip, the accessible name and the
 * painting. A click goes straight to the host's action. The constructor applies the NoSource face,
 * so the key is labelled before any state arrives.
 */
#include "ui/controls/StartStopKey.h"

#include "ui/controls/FocusStop.h"
#include "ui/controls/StartStopKeyDrawing.h"

namespace tolvane {

StartStopKey::StartStopKey(QWidget* parent) : KeyPress(parent, StartStopKeyDrawing::cornerRadius) {
    setFixedSize(StartStopKeyDrawing::size.toSize());
    FocusStop::pressOnKeyDown(*this);
    // With no action set, a click does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    applyFace(StartStopKeyFace::of(state_));
}

void StartStopKey::setState(const DeckState& state) {
    state_ = state;
    // The playing state moves 30 times a second; the face only changes with the kind of state.
    if (StartStopKeyFace face = StartStopKeyFace::of(state); face != face_)
        applyFace(std::move(face));
}

void StartStopKey::applyFace(StartStopKeyFace face) {
    // The face is stored before the tool tip and name are set, so the next paint draws the same
    // face they describe.
    face_ = std::move(face);
    setToolTip(face_.help);
    setAccessibleName(face_.accessibleName);
    update();
}

QSize StartStopKey::sizeHint() const {
    return StartStopKeyDrawing::size.toSize();
}

void StartStopKey::paintContent(QPainter& painter, QSizeF) {
    StartStopKeyDrawing::draw(face_).paint(painter);
}

} // namespace tolvane
