#pragma once

#include "model/MeterLevels.h"
#include "setup/Rig.h"
#include "support/Clock.h"
#include "ui/guide/LevelCoach.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace tolvane {

class GuideCanvas;
class ModelBridge;
class PanelKey;

/**
    The level stage's body: the knob gauge (the "Level coach" to a screen reader), the advice's
    headline, the rig's level control and what to do, and, once the coach has locked, FINISH
    (Return presses it) which calls `finish`. Every change of the levels while it is shown runs the
    coach's lock rule (LevelCoach); the lock brings the new headline, text and FINISH in on the
    stage spring unless motion is reduced. A panel made afresh starts unlocked. Reads the model
    through the bridge; GUI thread only.

    The gauge reaches `gaugePull` beyond the panel's leading edge in the design, which a layout
    cannot give a child: the host places the panel that much further out instead.
*/
class LevelPanel : public QWidget {
public:
    static constexpr int gaugePull = 12;

    LevelPanel(ModelBridge& bridge, const Clock& clock, const Rig& rig, bool reduceMotion,
               std::function<void()> finish, QWidget* parent = nullptr);

    const LevelCoach& coach() const { return coach_; }
    const LevelCoach::Content& content() const { return content_; }
    /** FINISH, shown once locked. */
    PanelKey* finishKey() const { return finish_; }
    GuideCanvas* gauge() const { return gauge_; }
    /** The headline's label, as tall as its line, standing on the bottom of its 56-pixel box. */
    QLabel* headline() const { return headline_; }
    QWidget* headlineBox() const { return headlineBox_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    /** Runs the lock rule on a new reading; true when it locked the coach. */
    bool levelsChanged();

    ModelBridge& bridge_;
    const Clock& clock_;
    Rig rig_;
    bool reduceMotion_;
    LevelCoach coach_;
    LevelCoach::Content content_;
    MeterLevels lastLevels_;

    GuideCanvas* gauge_;
    QWidget* headlineBox_;
    QLabel* headline_;
    QLabel* explanation_;
    PanelKey* finish_;
};

} // namespace tolvane
