#pragma once

#include <thread>

namespace tolvane {

/**
    Does on a thread of its own, begun before the QApplication, what the start would otherwise
    wait for later: reading the desktop's font configuration, which the first text Qt draws needs
    and which takes several milliseconds to parse, and opening the sound libraries, which the
    meter needs once the window shows (SystemLibrary.h), unless the sound system is simulated.
    The display connection hides both. Joins the thread when destroyed. Not copyable.
*/
class StartWarmUp {
public:
    StartWarmUp();

private:
    std::jthread thread_;
};

} // namespace tolvane
