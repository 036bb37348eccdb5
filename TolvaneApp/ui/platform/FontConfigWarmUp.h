#pragma once

#include <thread>

namespace tolvane {

/**
    Reads the desktop's font configuration on a thread of its own, begun before the
    QApplication: the first text Qt draws waits for it, and parsing it takes several milliseconds
    that the display connection can hide. Qt then finds the configuration already read. Joins
    the thread when destroyed. Not copyable.
*/
class FontConfigWarmUp {
public:
    FontConfigWarmUp();

private:
    std::jthread thread_;
};

} // namespace tolvane
