#pragma once

#include "ui/window/ModeKeys.h"
#include "ui/window/WindowHost.h"

#include <QWidget>

#include <vector>

namespace tolvane {

class ModeKey;

/**
    The row above the decks and the takes page, 38 pixels high: SETUP (opens the setup window) and
    TAKES (shows or leaves the takes page) at the leading side, SIMPLE and ADVANCED (choose the
    layout and leave the takes page) at the trailing side. The keys follow the model through the
    bridge. GUI thread only.
*/
class MainHeader : public QWidget {
public:
    explicit MainHeader(const WindowHost& host, QWidget* parent = nullptr);

    const std::vector<ModeKey*>& keys() const { return keys_; }

private:
    void refresh();
    void press(ModeKeyFace::Press press);

    WindowHost host_;
    std::vector<ModeKey*> keys_;
};

} // namespace tolvane
