#pragma once

#include "model/ports/HardwareWatcher.h"
#include "support/Executor.h"

namespace tolvane {

/** Watches the process's audio system through the core's HardwareWatch; calls back on the executor. */
class SystemHardwareWatcher final : public HardwareWatcher {
public:
    explicit SystemHardwareWatcher(Executor& executor) : executor_(executor) {}

    std::unique_ptr<Watch> watch(std::function<void()> onChange) override;

private:
    Executor& executor_;
};

} // namespace tolvane
