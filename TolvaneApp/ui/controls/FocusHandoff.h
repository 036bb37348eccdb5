#pragma once

#include "support/Clock.h"
#include "ui/platform/DoubleClickInterval.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <vector>

class QKeyEvent;
class QWidget;

namespace tolvane {

/**
    Keeps a press meant for one control off the control the application gave the keyboard to in
    answer. A double tap on FINISH closes the guide and hands the focus to START · STOP; Close in
    the Setup window brings back the main window with SETUP focused; an Export As entry opens a
    file dialog whose Save takes Return. So a control that gets the focus by the application's own
    doing (a stage or window that closes, a dialog that opens, a key that comes up, FocusPlace
    giving it back) ignores Space, Return and Enter for the desktop's double-click interval, and the
    repeats of a key held since before, on both paths a key acts through: its own key events (and
    a dialog's default button behind them) and the window's shortcuts. The first press acts at
    once; a press after the interval acts as ever. The interval holds both by the application's
    clock from the handoff and by the window system's times from the input just before it, so an
    application slow to paint what the first press brought up does not let the second through. A
    focus given by Tab, Shift+Tab or a click is the DJ's own and is not guarded, and a Tab clears
    the guard where the focus stays; other keys are never touched.

    One lives for the whole application (its main), and one in each test rig whose views the
    keyboard drives; the newest one made is the one that acts. It watches every event of the
    application from the GUI thread. Not copyable.
*/
class FocusHandoff final : public QObject {
public:
    /** Guards for the double-click interval, read at each handoff. */
    explicit FocusHandoff(const Clock& clock,
                          DoubleClickInterval::Source interval = DoubleClickInterval::ofDesktop);
    ~FocusHandoff() override;

    FocusHandoff(const FocusHandoff&) = delete;
    FocusHandoff& operator=(const FocusHandoff&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focused(QWidget& widget, Qt::FocusReason reason);
    /** Whether `key` repeats a key held down, as Qt marks it or the window system's times show. */
    bool repeats(const QKeyEvent& key) const;
    /** Whether `key` came, by the window system's times, within the interval of the input before the handoff.
     */
    bool soonAfterHandoff(const QKeyEvent& key) const;
    /** Whether the guarded control lets `key` act; a press that acts lets its repeats act too. */
    bool lets(const QKeyEvent& key);

    const Clock& clock_;
    DoubleClickInterval::Source interval_;
    FocusHandoff* before_;

    /** The control handed the keyboard, when it was, and for how long presses stay off it. */
    QPointer<QWidget> handedTo_;
    double since_ = 0;
    double guards_ = 0;
    /** The window system's time (ms) of the last input seen, and of the last before the handoff. */
    quint64 lastInput_ = 0;
    quint64 handedAfter_ = 0;
    /** The keys whose press has acted on it since: their repeats act as well. */
    std::vector<int> acted_;
    /** When Space, Return and Enter were last let go, on the window system's clock (ms). */
    std::map<int, quint64> released_;
    /** A Tab is being pressed: the focus it moves is the DJ's own. */
    bool tabbing_ = false;
};

} // namespace tolvane
