#pragma once

#include "ui/window/WindowHost.h"

#include <QWidget>

#include <functional>

namespace tolvane {

class DeckRing;

/**
    The deck as the main window places it: one DeckRing filling the host, fed from the model
    through the bridge (the deck's levels, state and history, the take number, whether the deck
    moves by itself) and from the desktop's reduce-motion preference, which the host's owner
    passes on through setSystemReduceMotion(). A press of the deck runs `pressScreen`. The ring
    keeps its motion for as long as the host lives. GUI thread only.
*/
class DeckHost : public QWidget {
public:
    DeckHost(const WindowHost& host, std::function<void()> pressScreen, QWidget* parent = nullptr);

    DeckRing& ring() const { return *ring_; }
    void setSystemReduceMotion(bool reduce);

private:
    void refresh();

    std::shared_ptr<AppModel> model_;
    DeckRing* ring_;
};

} // namespace tolvane
