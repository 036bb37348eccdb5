#pragma once

#include "ui/platform/HotkeyService.h"

namespace tolvane {

/**
    A desktop in a test's hands: press() and release() stand for the user's fingers, with the
    same press-once rule as the real backend, and refusing makes the next grabs fail as when
    another program holds the key.
*/
class SimulatedHotkeys : public HotkeyService {
public:
    bool grab() override;
    void ungrab() override;

    /** The whole combination goes down at `stamp` (the window system's ms; 0: none); the key repeats while
     * held. */
    void press(std::uint64_t stamp = 0);
    void release();
    /** The desktop's later answer, as a portal gives it after asking the user. */
    void decide(bool taken);

    bool refusing = false;
    int grabs() const { return grabs_; }

private:
    int grabs_ = 0;
    bool held_ = false;
};

} // namespace tolvane
