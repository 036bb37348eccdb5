#include "ui/bridge/WindowRouter.h"

#include "ui/controls/FocusHandoff.h"

namespace tolvane {

WindowRouter::~WindowRouter() {
    for (auto& [id, shown] : windows_)
        delete shown.data();
}

void WindowRouter::add(const std::string& id, Factory factory) {
    factories_[id] = std::move(factory);
}

QWidget* WindowRouter::open(const std::string& id) {
    QWidget* shown = window(id);
    if (!shown) {
        const auto factory = factories_.find(id);
        if (factory == factories_.end())
            return nullptr;
        shown = factory->second();
        // Closing a window ends it, so the next open starts from the model's state again.
        shown->setAttribute(Qt::WA_DeleteOnClose);
        windows_[id] = shown;
    }
    // Opened or raised by the application, often in answer to a press whose second tap would land in it.
    FocusHandoff::handOver(*shown);
    shown->show();
    shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    shown->raise();
    shown->activateWindow();
    return shown;
}

void WindowRouter::dismiss(const std::string& id) {
    if (QWidget* shown = window(id)) {
        // The window it uncovers gets the keyboard back from the window manager.
        FocusHandoff::handOver();
        shown->close();
    }
}

QWidget* WindowRouter::window(const std::string& id) const {
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

} // namespace tolvane
