#pragma once

#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/controls/FocusHandoff.h"
#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Pointer.h"
#include "ui/guide/GuideView.h"
#include "ui/guide/RigPicker.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tolvane::test {

/** A guide on a model with fakes, shown at its smallest size; `dismissed` counts its dismissals. */
struct GuideRig {
    /** Every guide test draws the faceplate on this grain, so the renders come out the same. */
    static constexpr std::uint64_t grainSeed = 7;

    bool grain = FaceplateGrain::fixSeed(grainSeed);
    ModelRig rig;
    FocusHandoff handoff{rig.executor, [] { return doubleClickInterval; }};
    std::shared_ptr<AppModel> model = make();
    ModelBridge bridge{*model, rig.executor};
    int dismissed = 0;
    std::unique_ptr<GuideView> view;

    std::shared_ptr<AppModel> make() {
        auto made = rig.make();
        made->setAccessDecided(true);
        return made;
    }

    /** Drawn still (reduced motion) unless `moving`. */
    GuideView& open(std::optional<std::string> rigID = std::nullopt, int stage = 0, bool moving = false) {
        GuideView::Options options{[this] { ++dismissed; }, std::move(rigID), stage, !moving};
        view = std::make_unique<GuideView>(bridge, rig.executor, rig.executor, std::move(options));
        view->resize(GuideView::minimumSize);
        view->show();
        settle();
        return *view;
    }

    /**
        Lets the bridge bring the views up to date, the old stage's parts go and the layouts follow
        the new texts: a view's update asks for its layout on the next turn.
    */
    void settle() {
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void advance(double seconds) {
        rig.executor.advance(seconds);
        settle();
    }

    /** Waits as the DJ does between two presses of their own: no double tap. */
    void pause() { advance(doubleClickInterval); }

    void pick(const std::string& id) {
        for (RigTile* tile : view->picker()->tiles())
            if (tile->rig().id == id) {
                click(*tile);
                settle();
                return;
            }
        FAIL() << "no tile for " << id;
    }

    void press(QWidget* key) {
        ASSERT_NE(key, nullptr);
        click(*key);
        settle();
    }

    /** Return, sent where the focus would be: inside the guide, where a click put it. */
    void pressReturn(QWidget* inside) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        inside->setFocus(Qt::MouseFocusReason);
        QCoreApplication::sendEvent(inside, &press);
        QCoreApplication::sendEvent(inside, &release);
        settle();
    }

    void select(const char* uid, const char* name) {
        model->setSources({detected(SourceRef::device(uid), name, -20.f)});
        model->setSelected(SourceRef::device(uid));
        settle();
    }

    /** Levels whose held peak is `dB` on the left; `step` moves them a hair so each reading is a change. */
    void hold(float dB, int step = 0, bool clipped = false) {
        model->setLevels({dB - 3, dB - 4, dB, dB - 6 - 0.01f * float(step % 2), clipped});
        settle();
    }
};

} // namespace tolvane::test
