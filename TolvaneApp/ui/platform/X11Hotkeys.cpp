/*
 * Grabs one key combination on the X root window over a private Xlib connection and turns its
 * presses into onPressed calls. make() opens the connection, finds the key code and the Alt, Super
 * and lock modifier bits in the server's modifier map, and lists each distinct lock combination.
 * grab() and ungrab() count nested requests, and only the first grab and the last ungrab reach the
 * server. Events come in through the Qt socket notifier or through dispatch(); both end in
 * handlePending(), which reports only the first press of a hold, and only while a grab is held.
 */
#include "ui/platform/X11Hotkeys.h"

// Qt first: Xlib's macros (None, KeyPress, Bool) would break Qt's headers.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tolvane {
namespace {

// Set by trapRefusal during grab(). It is one flag for the whole process: grab() resets it before
// the grab round and reads it after the XSync that delivers the round's errors.
bool refusedByServer = false;

// Installed only around the grab requests. It records BadAccess, passes over every other error
// code, and returns 0 so Xlib carries on.
int trapRefusal(Display*, XErrorEvent* error) {
    if (error->error_code == BadAccess)
        refusedByServer = true;
    return 0;
}

/** The modifier bits whose keys produce one of `symbols`. */
unsigned maskOf(Display* display, std::initializer_list<KeySym> symbols) {
    XModifierKeymap* map = XGetModifierMapping(display);
    if (map == nullptr)
        return 0;
    unsigned mask = 0;
    // X has 8 modifiers, each owning up to max_keypermod key codes, stored row after row. Bit n of
    // the result stands for modifier n, the same bit layout X uses in event states and grab masks.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
            if (code == 0)
                continue;
            // Only the plain symbol of the first group is compared, so a key counts by what it
            // types without Shift.
            const KeySym symbol = XkbKeycodeToKeysym(display, code, 0, 0);
            for (const KeySym wanted : symbols)
                if (symbol == wanted)
                    mask |= 1u << modifier;
        }
    XFreeModifiermap(map);
    return mask;
}

} // namespace

// Holds the private connection's state. Closing the display ends the client, and the server then
// drops any grabs still held on it.
struct X11Hotkeys::Connection {
    Display* display = nullptr;
    Window root = 0;
    KeyCode key = 0;
    unsigned modifiers = 0;
    // The distinct lock-bit combinations grabbed alongside modifiers. With all three locks mapped
    // there are 8 entries; a lock without a modifier bit contributes 0 and yields fewer.
    std::vector<unsigned> lockVariants;

    ~Connection() {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    void grabAll() {
        for (const unsigned locks : lockVariants)
            XGrabKey(display, key, modifiers | locks, root, True, GrabModeAsync, GrabModeAsync);
    }
    void ungrabAll() {
        for (const unsigned locks : lockVariants)
            XUngrabKey(display, key, modifiers | locks, root);
        // XSync sends the ungrabs and waits for the server's answer, so they are in effect when
        // this returns.
        XSync(display, False);
    }
};

std::unique_ptr<X11Hotkeys> X11Hotkeys::forApplication() {
    const auto* x11 =
        qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // With Qt's X11 display, its display string opens a second connection to the same server.
    // Without it, null makes XOpenDisplay use the DISPLAY environment variable.
    return make(x11 != nullptr && x11->display() != nullptr ? XDisplayString(x11->display()) : nullptr);
}

std::unique_ptr<X11Hotkeys> X11Hotkeys::make(const char* display) {
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(display);
    if (connection->display == nullptr)
        return nullptr;
    Display* d = connection->display;
    connection->root = DefaultRootWindow(d);
    connection->key = XKeysymToKeycode(d, XK_r);
    const unsigned alt = maskOf(d, {XK_Alt_L, XK_Alt_R});
    const unsigned super = maskOf(d, {XK_Super_L, XK_Super_R});
    connection->modifiers = ControlMask | alt | super;
    // With modifiers at 0, grab() returns false at once. For example, a keymap without a Super key
    // gives super 0.
    if (connection->key == 0 || alt == 0 || super == 0)
        connection->modifiers = 0; // the keyboard lacks a key of the combination: grab() refuses
    const std::array<unsigned, 3> locks{LockMask, maskOf(d, {XK_Num_Lock}), maskOf(d, {XK_Scroll_Lock})};
    // Walks all 2^3 = 8 subsets of the three lock masks. For example, subset 5 (binary 101) gives
    // LockMask | the Scroll Lock mask. A lock mask of 0 makes subsets repeat, and find() drops the
    // repeats.
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
        unsigned variant = 0;
        for (std::size_t i = 0; i < locks.size(); ++i)
            if ((subset & (1u << i)) != 0)
                variant |= locks[i];
        if (std::find(connection->lockVariants.begin(), connection->lockVariants.end(), variant) ==
            connection->lockVariants.end())
            connection->lockVariants.push_back(variant);
    }
    Bool detectable = False;
    // Held keys then repeat presses without the releases between them, which lets held_ tell a
    // hold from fresh presses.
    XkbSetDetectableAutoRepeat(d, True, &detectable);
    // No root-window events are asked for on this connection; the grabbed key's events arrive
    // regardless.
    XSelectInput(d, connection->root, NoEventMask);
    return std::unique_ptr<X11Hotkeys>(new X11Hotkeys(std::move(connection)));
}

X11Hotkeys::X11Hotkeys(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {
    // Without a Qt application nothing watches the socket, so the owner must call dispatch().
    if (QCoreApplication::instance() != nullptr) {
        notifier_ =
            std::make_unique<QSocketNotifier>(ConnectionNumber(connection_->display), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { handlePending(); });
    }
}

X11Hotkeys::~X11Hotkeys() {
    // The notifier is removed first, so its handler cannot run while the grabs are being undone.
    notifier_.reset();
    if (grabs_ > 0)
        connection_->ungrabAll();
}

bool X11Hotkeys::grab() {
    if (connection_->modifiers == 0)
        return false;
    if (grabs_ > 0) {
        ++grabs_;
        return true;
    }
    Display* d = connection_->display;
    // Earlier requests are flushed first, so their errors reach the previous handler rather than
    // trapRefusal.
    XSync(d, False);
    refusedByServer = false;
    const auto previous = XSetErrorHandler(trapRefusal);
    connection_->grabAll();
    // This XSync waits until every grab has been answered, so any BadAccess has passed through
    // trapRefusal before the old handler returns.
    XSync(d, False);
    XSetErrorHandler(previous);
    if (refusedByServer) {
        // Half a grab would fire only in some lock states: give back what was taken.
        connection_->ungrabAll();
        return false;
    }
    ++grabs_;
    return true;
}

void X11Hotkeys::ungrab() {
    if (grabs_ == 0)
        return;
    // held_ is cleared with the last ungrab, so a release missed while ungrabbed cannot swallow
    // the next first press.
    if (--grabs_ == 0) {
        connection_->ungrabAll();
        held_ = false;
    }
}

void X11Hotkeys::dispatch() {
    // XSync waits for the server's replies to everything sent so far, and the events received
    // meanwhile queue up in Xlib for handlePending to drain.
    XSync(connection_->display, False);
    handlePending();
}

void X11Hotkeys::handlePending() {
    Display* d = connection_->display;
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        // Any other event on the connection is read and dropped.
        if (event.type == KeyRelease && event.xkey.keycode == connection_->key) {
            held_ = false;
        } else if (event.type == KeyPress && event.xkey.keycode == connection_->key) {
            // A press while held_ is set is an auto-repeat. A first press that arrives with no
            // grab held is not reported, but it still sets held_.
            const bool repeat = held_;
            held_ = true;
            // The server's time, which the application's own windows are stamped by as well.
            if (!repeat && grabs_ > 0 && onPressed)
                onPressed({static_cast<std::uint64_t>(event.xkey.time), false});
        }
    }
}

} // namespace tolvane
