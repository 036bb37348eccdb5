#pragma once

#include "model/MeterLevels.h"
#include "setup/Rig.h"
#include "support/Clock.h"
#include "support/Executor.h"
#include "ui/guide/ListenStage.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace tolvane {

class GuideCanvas;
class ListenDetectionLoop;
class MeterView;
class ModelBridge;
class PanelKey;

/**
    The listen stage's body: a play mark that pulses until the selected source is heard, the
    heading and status line (a warning instead while audio inputs are blocked), the compact meter,
    and NEXT once a source is selected, else LISTEN AGAIN (LISTENING while a detection runs).

    While it is shown it keeps detection going (ListenDetectionLoop on `executor`) and moves the
    guide on by itself, calling `next`, once the selected source was heard without a break for
    more than 1.5 s. It opens no meter: the guide holds one. Hidden, it stops its loop; shown again
    it starts afresh. Reads the model through the bridge; GUI thread only.
*/
class ListenPanel : public QWidget {
public:
    ListenPanel(ModelBridge& bridge, Executor& executor, const Clock& clock, bool reduceMotion,
                std::function<void()> next, QWidget* parent = nullptr);
    ~ListenPanel() override;

    const ListenContent& content() const { return content_; }
    PanelKey* key() const { return key_; }
    GuideCanvas* playMark() const { return mark_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void levelsChanged();
    void press();

    ModelBridge& bridge_;
    Executor& executor_;
    const Clock& clock_;
    bool reduceMotion_;
    std::function<void()> next_;
    ListenContent content_;
    HeardStretch stretch_;
    MeterLevels lastLevels_;
    std::unique_ptr<ListenDetectionLoop> loop_;

    GuideCanvas* mark_;
    QLabel* heading_;
    QLabel* warning_;
    QLabel* status_;
    MeterView* meter_;
    PanelKey* key_;
};

} // namespace tolvane
