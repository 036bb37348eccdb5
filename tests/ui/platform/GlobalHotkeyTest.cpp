/*
 * Drives GlobalHotkey through SimulatedHotkeys, which delivers presses and releases, can refuse
 * registration, and counts the grabs held. The tests check three things. Each press runs the
 * action once, and repeats do nothing until a release. The newest hotkey takes the key, and ending
 * an older one keeps the grab. A refused registration does nothing.
 */
#include "ui/platform/GlobalHotkey.h"
#include "ui/platform/SimulatedHotkeys.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(GlobalHotkey, RunsTheActionOncePerPressAndNothingOnRelease) {
    SimulatedHotkeys desktop;
    int runs = 0;
    // The action receives an InputMoment, which these tests ignore.
    const GlobalHotkey hotkey(desktop, [&](InputMoment) { ++runs; });
    ASSERT_TRUE(hotkey.registered());

    desktop.press();
    EXPECT_EQ(runs, 1);
    desktop.press(); // auto-repeat while held
    desktop.press();
    desktop.release();
    // The repeats and the release add nothing, and a second run needs a release first.
    EXPECT_EQ(runs, 1);
    desktop.press();
    EXPECT_EQ(runs, 2);
}

TEST(GlobalHotkey, ANewHotkeyReplacesTheActionAndEndingTheOldOneKeepsTheKey) {
    SimulatedHotkeys desktop;
    int first = 0;
    int second = 0;
    auto old = std::make_unique<GlobalHotkey>(desktop, [&](InputMoment) { ++first; });
    // The later registration takes over the key, so only its action runs.
    const GlobalHotkey replacement(desktop, [&](InputMoment) { ++second; });
    desktop.press();
    desktop.release();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1) << "one run per press, however many registrations";

    old.reset();
    // Destroying the older hotkey leaves one grab held, so the key still reaches the replacement.
    EXPECT_EQ(desktop.grabs(), 1);
    desktop.press();
    EXPECT_EQ(second, 2);
}

TEST(GlobalHotkey, ARefusedRegistrationIsSilentAndTheKeyDoesNothing) {
    SimulatedHotkeys desktop;
    desktop.refusing = true;
    int runs = 0;
    {
        const GlobalHotkey hotkey(desktop, [&](InputMoment) { ++runs; });
        // A refused registration does not stop construction. registered() reports the refusal, and
        // presses are ignored.
        EXPECT_FALSE(hotkey.registered());
        desktop.press();
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(desktop.grabs(), 0) << "nothing to give back";
}

} // namespace
} // namespace tolvane
