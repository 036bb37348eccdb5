#include "ui/platform/X11Hotkeys.h"
#include "ui/platform/GlobalHotkey.h"

#include "x11/XServer.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane {
namespace {

/** The server's keyboard repeating soon and fast while it lives. */
class FastRepeat {
public:
    FastRepeat() : display_(XOpenDisplay(nullptr)) {
        XkbGetAutoRepeatRate(display_, XkbUseCoreKbd, &delay_, &interval_);
        XAutoRepeatOn(display_);
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, 10, 10);
        XSync(display_, False);
    }
    ~FastRepeat() {
        XkbSetAutoRepeatRate(display_, XkbUseCoreKbd, delay_, interval_);
        XCloseDisplay(display_);
    }
    FastRepeat(const FastRepeat&) = delete;
    FastRepeat& operator=(const FastRepeat&) = delete;

private:
    Display* display_;
    unsigned delay_ = 660;
    unsigned interval_ = 40;
};

/** The hot key on the test's X server, with its presses counted after each xdotool run. */
struct HotkeyRig {
    std::unique_ptr<X11Hotkeys> desktop = X11Hotkeys::make();
    int presses = 0;
    /** The server's time of the last press, which the application's windows are stamped by too. */
    std::uint64_t stamp = 0;
    std::optional<GlobalHotkey> hotkey;

    void registerKey() {
        hotkey.emplace(*desktop, [this](InputMoment at) {
            ++presses;
            stamp = at.stamp;
        });
    }

    /** Types with xdotool, then counts what reached the hot key by then. */
    int after(const std::vector<std::vector<std::string>>& strokes) {
        for (const auto& stroke : strokes)
            EXPECT_TRUE(test::XServer::run("xdotool", stroke));
        desktop->dispatch();
        return presses;
    }
};

TEST(X11Hotkeys, RunsOncePerPressOfTheWholeCombination) {
    REQUIRE_X_TOOL("xdotool");
    HotkeyRig rig;
    ASSERT_TRUE(rig.desktop);
    rig.registerKey();
    ASSERT_TRUE(rig.hotkey->registered());

    EXPECT_EQ(rig.after({{"key", "ctrl+alt+super+r"}}), 1);
    EXPECT_NE(rig.stamp, 0u) << "a press carries the server's time";
    {
        // Held down, the key repeats: still one press, and the next hold is another. The server
        // repeats after 10 ms, so the hold of 0.3 s sends repeats even on a loaded machine.
        const FastRepeat repeat;
        EXPECT_EQ(rig.after({{"keydown", "ctrl+alt+super+r", "sleep", "0.3", "keyup", "r", "keyup",
                              "ctrl+alt+super"}}),
                  2);
    }
    EXPECT_EQ(rig.after({{"key", "ctrl+alt+r"}, {"key", "ctrl+super+r"}, {"key", "r"}}), 2)
        << "without every modifier nothing runs";
    // Num Lock on changes the modifier state the server reports; the grab covers it.
    EXPECT_EQ(rig.after({{"key", "Num_Lock"}, {"key", "ctrl+alt+super+r"}, {"key", "Num_Lock"}}), 3);
    EXPECT_EQ(rig.after({{"key", "Caps_Lock"}, {"key", "ctrl+alt+super+r"}, {"key", "Caps_Lock"}}), 4);

    rig.hotkey.reset();
    EXPECT_EQ(rig.after({{"key", "ctrl+alt+super+r"}}), 4) << "given back when the hot key ends";
}

/** Another client that holds Ctrl+Alt+Super+R, in a process of its own, until the pipe closes. */
pid_t holdTheKeyElsewhere(int& release) {
    int ready[2];
    int hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            ::_exit(1);
        const KeyCode key = XKeysymToKeycode(display, XK_r);
        // Mod1 and Mod4 are Alt and Super in the server's default keyboard map.
        XGrabKey(display, key, ControlMask | Mod1Mask | Mod4Mask, DefaultRootWindow(display), True,
                 GrabModeAsync, GrabModeAsync);
        XSync(display, False);
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(hold[0], &byte, 1);
        // The server lets go of a departed client's grabs only once it notices the departure, which
        // can come after the test's next grab: let go first.
        XUngrabKey(display, key, ControlMask | Mod1Mask | Mod4Mask, DefaultRootWindow(display));
        XSync(display, False);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    release = hold[1];
    return child;
}

TEST(X11Hotkeys, AKeyHeldByAnotherProgramIsASilentRefusal) {
    REQUIRE_X_TOOL("xdotool");
    int release = -1;
    const pid_t other = holdTheKeyElsewhere(release);
    ASSERT_GT(other, 0);

    HotkeyRig rig;
    ASSERT_TRUE(rig.desktop);
    rig.registerKey(); // Xlib's default handler would end this process here
    EXPECT_FALSE(rig.hotkey->registered());
    EXPECT_EQ(rig.after({{"key", "ctrl+alt+super+r"}}), 0);

    ::close(release);
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Once the other program lets go, a new registration gets the key.
    rig.registerKey();
    EXPECT_TRUE(rig.hotkey->registered());
    EXPECT_EQ(rig.after({{"key", "ctrl+alt+super+r"}}), 1);
}

} // namespace
} // namespace tolvane
