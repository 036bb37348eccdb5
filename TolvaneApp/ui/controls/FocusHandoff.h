#pragma once

#include "support/Clock.h"
#include "ui/platform/DoubleClickInterval.h"
#include "ui/platform/InputClock.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace tolvane {

/**
    Keeps the second press of a double tap off what the first one brought up. A double tap on
    FINISH closes the guide and hands the focus to START · STOP; Close in the Setup window brings
    back the main window with SETUP focused; an Export As entry opens a file dialog whose Save takes
    Return; a double click on the deck opens "Stop and save this take?" with Stop and Save under the
    pointer.

    So where the application itself moves the keyboard or opens a window in answer to a press, it
    says so (handOver()), and the control that gets the focus then, other than by the DJ's Tab or
    click, ignores Space, Return and Enter until the desktop's double-click interval after that
    press, and the repeats of a key held since before, on both paths a key acts through: its own
    key events (and a dialog's default button behind them) and the window's shortcuts. A window the
    application opens so ignores mouse presses for that while, and a click that completes a double
    click whose first click chose a menu item acts on nothing. The interval runs from the press
    that led there, by the window system's times where both presses carry them, so an application
    slow to paint what the first press brought up does not let the second through, and one press
    after the interval acts at once.

    Nothing else is guarded: a window the DJ or the window manager activates (Alt+Tab, a click on
    its title, a second start that brings it forward) takes its first press, and a control the
    keyboard comes back to (a busy key ready again, a popup or completion list closing) is no new
    hand-over. A Tab clears the guard where the focus stays; other keys are never touched.

    One lives for the whole application (its main), and one in each test rig whose views the
    keyboard drives; the newest one made is the one that acts, and handOver() does nothing while
    none lives. It watches every event of the application from the GUI thread. Not copyable.
*/
class FocusHandoff final : public QObject {
public:
    /** Guards for the double-click interval, read at each press it judges. */
    explicit FocusHandoff(const Clock& clock,
                          DoubleClickInterval::Source interval = DoubleClickInterval::ofDesktop);
    ~FocusHandoff() override;

    FocusHandoff(const FocusHandoff&) = delete;
    FocusHandoff& operator=(const FocusHandoff&) = delete;

    /**
        The application is about to give the keyboard to another control in answer to the DJ's
        latest press: the control that gets the focus next is guarded from that press.
    */
    static void handOver();
    /** As handOver(), for a window the application opens or brings forward: its mouse presses too. */
    static void handOver(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct GuardedWindow {
        QPointer<QWidget> window;
        HandledPress since;
    };

    void mark(QWidget* window);
    void focused(QWidget& widget, Qt::FocusReason reason);
    /** Whether a press stamped `stamp`, seen now, comes within the interval after `since`. */
    bool within(const HandledPress& since, std::uint64_t stamp) const;
    /** Whether the guarded control lets `key` act; a press that acts lets its repeats act too. */
    bool lets(const QKeyEvent& key);
    /** Whether a mouse press on `watched` acts on nothing. */
    bool swallowsClick(QObject* watched, const QMouseEvent& press);
    /** A release on a menu that chooses one of its entries. */
    static bool choosesMenuEntry(QObject* watched, const QMouseEvent& release);

    const Clock& clock_;
    DoubleClickInterval::Source interval_;
    FocusHandoff* before_;

    std::optional<HandledPress> lastPress_;
    /** A hand-over said and the press it answers; the focus it gives may come a moment later. */
    std::optional<HandledPress> pending_;
    double pendingSince_ = 0;
    /** The control handed the keyboard, and the press it answers. */
    QPointer<QWidget> handedTo_;
    HandledPress handedFor_;
    /** The keys whose press has acted on it since: their repeats act as well. */
    std::vector<int> acted_;
    std::vector<GuardedWindow> windows_;
    /** The press of a click that chose a menu entry. */
    std::optional<HandledPress> menuChoice_;
    /** A Tab is being pressed: the focus it moves is the DJ's own. */
    bool tabbing_ = false;
};

} // namespace tolvane
