#pragma once

#include <functional>

namespace tolvane {

/**
    Blocking work that a modal step waits for without freezing the windows: the work runs on a
    thread of its own while the GUI thread turns a nested event loop, so the windows keep drawing;
    the user's input waits until the work is done, as it would behind a modal alert. GUI thread
    only; `work` must not throw and must not touch widgets.
*/
struct OffThread {
    static void await(const std::function<void()>& work);
};

} // namespace tolvane
