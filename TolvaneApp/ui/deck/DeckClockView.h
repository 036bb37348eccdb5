#pragma once

#include "ui/deck/DeckClock.h"
#include "ui/paint/DrawList.h"

#include <QTimer>
#include <QWidget>

#include <optional>

namespace tolvane {

class Clock;

/**
    The deck's clock standing on its own, as the tray's panel shows it beside its key: the digits
    roll in as they change and the readout refreshes itself, ten times a second while a take runs
    and once a minute otherwise, only while the widget is shown, repainting only the characters
    that changed. Its width follows the digits. GUI thread only; the clock must outlive the widget.
*/
class DeckClockView : public QWidget {
public:
    DeckClockView(const Clock& clock, double size, QWidget* parent = nullptr);

    /** The running take's start, or the playback position; neither shows a grey zero. */
    void setTime(std::optional<SystemTime> since, std::optional<double> position);
    DeckClock face() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void changed();
    /** Takes in the readout for the clock's time, repainting what changed. */
    void refresh();

    const Clock& clock_;
    double size_;
    std::optional<SystemTime> since_;
    std::optional<double> position_;
    DeckClockRoll roll_;
    QTimer refresh_;
    QTimer frames_;
    int shownWidth_ = 0;
    DrawList shown_;
    bool painted_ = false;
};

} // namespace tolvane
