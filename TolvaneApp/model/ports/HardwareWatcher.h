#pragma once

#include <functional>
#include <memory>

namespace tolvane {

/** Watches the system's list of audio devices (the core's HardwareWatch). */
class HardwareWatcher {
public:
    /** Keeps one registration; destroying it ends the calls, also one that was due. */
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~HardwareWatcher() = default;

    /** Calls `onChange` on the executor after each change of the device list while the watch lives. */
    virtual std::unique_ptr<Watch> watch(std::function<void()> onChange) = 0;
};

} // namespace tolvane
