#pragma once

#include <QObject>

#include <functional>

namespace tolvane {

/**
    Runs `work` once, on the GUI thread, just after the first window has painted its first frame:
    for what a start needs but the first picture does not. A window that is never exposed paints
    nothing, so the work runs after `latestMilliseconds` at the latest. Make it on the GUI thread
    after the QApplication; destroyed before then, the work never runs.
*/
class AfterFirstFrame final : public QObject {
public:
    explicit AfterFirstFrame(std::function<void()> work, int latestMilliseconds = 1000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();

    std::function<void()> work_;
};

} // namespace tolvane
