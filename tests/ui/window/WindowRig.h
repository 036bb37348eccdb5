#pragma once

#include "fixtures/model/SourceRecords.h"
#include "ui/controls/FocusHandoff.h"
#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Keyboard.h"
#include "ui/platform/MotionPreference.h"
#include "ui/window/WindowHost.h"

#include <QWidget>

#include <string>
#include <vector>

namespace tolvane::test {

/**
    The first child of `parent` that is a `View`: findChild() would take any widget for a view
    without a meta-object of its own.
*/
template <class View>
View* viewIn(QWidget& parent) {
    for (QWidget* child : parent.findChildren<QWidget*>())
        if (auto* view = dynamic_cast<View*>(child))
            return view;
    return nullptr;
}

/**
    A model on fakes with the bridge the views read it through, a host that notes the windows it
    is asked to open, and a DJM-450 found and chosen unless the test says otherwise.
*/
struct WindowRig : BridgeRig {
    SimulatedMotionPreference motion;
    std::vector<std::string> opened;
    FocusHandoff handoff{rig.executor, [] { return doubleClickInterval; }};

    /** `mixer`: the name the chosen device goes by; `prompts`: dialogs instead of the rig's fake. */
    explicit WindowRig(bool chooseSource = true, const std::string& mixer = "DJM-450",
                       std::shared_ptr<Prompts> prompts = nullptr)
        : BridgeRig([mixer, prompts](ModelRig& rig) {
              arrangeDevice(rig, inputDevice("usb-1", mixer));
              Services services = rig.services();
              if (prompts)
                  services.prompts = prompts;
              auto made = AppModel::make(services, rig.executor, rig.executor);
              made->setDidSetup(true);
              return made;
          }) {
        if (!chooseSource)
            return;
        model->setSources({detected(SourceRef::device("usb-1"), mixer, -9.f)});
        model->selectSource(SourceRef::device("usb-1"), false);
        model->runPreflight(-9.f);
    }

    WindowHost host() {
        return {&bridge,
                model,
                rig.desktop,
                [this](const std::string& id) { opened.push_back(id); },
                &rig.executor,
                &motion,
                &rig.executor,
                "1.4.2",
                {}};
    }

    /** Runs the views' updates due after the model's changes. */
    static void settle() { settleViews(); }

    /** Waits as the DJ does between two presses of their own: no double tap. */
    void pause() {
        rig.executor.advance(doubleClickInterval);
        settle();
    }

    /** The main window's layouts, as the model's flags choose them. */
    enum class Layout { simple, advanced, settings, takes };
    void arrange(Layout layout) {
        model->setIsAdvanced(layout == Layout::advanced || layout == Layout::settings);
        model->setShowsSettings(layout == Layout::settings);
        model->setShowsTakes(layout == Layout::takes);
    }

    /** Shows `window` with the keyboard's focus, and runs the views' updates. */
    static void present(QWidget& window) {
        window.show();
        window.activateWindow();
        settle();
    }

    /** A take running in the fake tool and known to the model, with statistics. */
    void startTake(std::int64_t frames = 96000) {
        auto take = runningTake("usb-1", "DJM-450");
        take.startedAt = rig.executor.now() - std::chrono::seconds(frames / 48000);
        CaptureStats stats;
        stats.sampleRate = 48000;
        stats.frames = frames;
        stats.peak = 0.5f;
        take.stats = stats;
        rig.recorder->setRunning(take);
        model->setRecorder(take);
    }

    /** A finished take listed and put on the deck, part-way through. */
    Take playTake() {
        Take take;
        take.url = "/takes/mix-2026-03-14_21-05-09.caf";
        rig.players->files[take.url] = {3725};
        model->setTakes({take});
        model->play(take);
        model->seek(0.3);
        return take;
    }
};

} // namespace tolvane::test
