/*
 * Hands out watches that each own one core HardwareWatch built on the shared executor. The watch
 * lasts as long as the returned object, and releasing that object destroys it.
 */
#include "model/adapters/SystemHardwareWatcher.h"

#include "sources/HardwareWatch.h"

namespace tolvane {
namespace {

class HeldWatch final : public HardwareWatcher::Watch {
public:
    HeldWatch(Executor& executor, std::function<void()> onChange) : watch_(executor, std::move(onChange)) {}

private:
    HardwareWatch watch_;
};

} // namespace

std::unique_ptr<HardwareWatcher::Watch> SystemHardwareWatcher::watch(std::function<void()> onChange) {
    return std::make_unique<HeldWatch>(executor_, std::move(onChange));
}

} // namespace tolvane
