// The guide against the model on the simulated audio system, on virtual time: detection finds the
// controller, a tone played into it at several levels moves the listen stage on by itself and
// locks the coach only once it sits in the zone for three seconds.

#include "ui/guide/GuideView.h"

#include "fixtures/model/SimulatedAudioRig.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/guide/GuideRig.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/ListenPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/RigPicker.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

struct SimulatedGuide {
    bool grain = FaceplateGrain::fixSeed(test::GuideRig::grainSeed);
    test::SimulatedAudioRig audio;
    AudioObjectID controller = audio.addDevice("usb-ddj", "DDJ-400");
    std::shared_ptr<AppModel> model = audio.make();
    ModelBridge bridge{*model, audio.rig.executor};
    int dismissed = 0;
    GuideView view{bridge, audio.rig.executor, audio.rig.executor,
                   GuideView::Options{[this] { ++dismissed; }, "controller-mac", 2, true}};

    SimulatedGuide() {
        model->setAccessDecided(true);
        view.resize(GuideView::minimumSize);
        view.show();
    }

    /**
        Plays a tone peaking at `dB` for `seconds`, a fifth of a second at a time, the peak a hair
        lower every other time as music moves; stops early once `until` holds.
    */
    void play(
        float dB, double seconds, const std::function<bool()>& until = [] { return false; }) {
        for (int step = 0; step * 0.2 < seconds - 1e-9 && !until(); ++step) {
            const float peak = std::pow(10.f, (dB - (step % 2 ? 0.4f : 0.f)) / 20);
            audio.play(controller, {peak, peak}, true);
            audio.rig.executor.advance(0.2);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    double now() const { return audio.rig.executor.monotonicSeconds(); }
};

TEST(GuideOnSimulatedAudio, HearsTheControllerMovesOnAndLocksOnlyInTheZone) {
    SimulatedGuide guide;
    ASSERT_NE(guide.view.listenPanel(), nullptr);
    guide.play(-90, 2, [&] { return guide.model->selected().has_value() && !guide.model->detecting(); });
    ASSERT_EQ(guide.model->selected(), SourceRef::device("usb-ddj"))
        << "the listen stage's detection picked it";
    EXPECT_EQ(guide.model->meterUsers(), 1);

    guide.play(-52, 3);
    ASSERT_NE(guide.view.listenPanel(), nullptr) << "-52 dB is not heard";
    EXPECT_EQ(guide.view.listenPanel()->content().heading, "Press play on a track");

    const double heardFrom = guide.now();
    guide.play(-20, 4, [&] { return guide.view.levelPanel() != nullptr; });
    ASSERT_NE(guide.view.levelPanel(), nullptr) << "heard for more than 1.5 s";
    EXPECT_GT(guide.now() - heardFrom, 1.5);
    EXPECT_EQ(guide.view.levelPanel()->content().headline, "TURN IT UP");

    guide.play(-2, 1);
    EXPECT_EQ(guide.view.levelPanel()->content().headline, "DOWN A LITTLE");
    EXPECT_FALSE(guide.view.levelPanel()->coach().locked());

    // The held peak of the hot tone falls into the zone a little after the tone itself does.
    guide.play(-8, 6, [&] { return guide.view.levelPanel()->coach().inZoneSince().has_value(); });
    ASSERT_TRUE(guide.view.levelPanel()->coach().inZoneSince());
    const double zoneFrom = guide.now();
    guide.play(-8, 5, [&] { return guide.view.levelPanel()->coach().locked(); });
    ASSERT_TRUE(guide.view.levelPanel()->coach().locked());
    EXPECT_GE(guide.now() - zoneFrom, 3 - 0.25) << "three seconds in the zone, read at 30 a second";
    EXPECT_EQ(guide.view.levelPanel()->content().headline, "LEVEL LOCKED");

    guide.play(-90, 2);
    EXPECT_EQ(guide.view.levelPanel()->content().headline, "LEVEL LOCKED") << "silence changes nothing now";
    guide.view.levelPanel()->finishKey()->click();
    EXPECT_TRUE(guide.model->didSetup());
    EXPECT_TRUE(guide.model->selectionIsManual());
    const auto& choices = guide.model->memory().choices;
    EXPECT_TRUE(std::any_of(choices.begin(), choices.end(), [](const auto& choice) {
        return choice.second == SourceRef::device("usb-ddj");
    }));
    EXPECT_EQ(guide.dismissed, 1);
}

} // namespace
} // namespace tolvane
