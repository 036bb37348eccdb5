// A new user follows the README: the simulated controller it describes, played on virtual time,
// carries the setup guide in the main window from the picker through the cable, the listen stage
// and the level coach's lock to FINISH and the deck.

#include "fixtures/TestEnvironment.h"
#include "fixtures/model/SimulatedAudioRig.h"
#include "platform/audio/sim/SimAudioPlayer.h"
#include "platform/audio/sim/SimAudioScenario.h"
#include "support/FileIO.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/fixtures/Pointer.h"
#include "ui/guide/GuideRig.h"
#include "ui/guide/GuideView.h"
#include "ui/guide/LevelPanel.h"
#include "ui/guide/ListenPanel.h"
#include "ui/guide/PanelKey.h"
#include "ui/guide/PlugPanel.h"
#include "ui/guide/RigPicker.h"
#include "ui/platform/MotionPreference.h"
#include "ui/window/DeckHost.h"
#include "ui/window/MainWindow.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace tolvane {
namespace {

/** The scenario of the README's simulated controller: the JSON its `echo` writes. */
std::string readmeScenario() {
    std::istringstream readme(FileIO::readAll(test::sourceDir() / "README.md").value_or(""));
    const std::string opening = "    echo '", closing = "' \\";
    std::string json, line;
    bool inside = false;
    while (std::getline(readme, line)) {
        if (!inside && line.starts_with(opening)) {
            inside = true;
            line.erase(0, opening.size());
        }
        if (!inside)
            continue;
        const auto end = line.find(closing);
        json += line.substr(0, end) + "\n";
        if (end != std::string::npos)
            return json;
    }
    return {};
}

/**
    The application's main window on a first run, over a model whose audio is the README's
    simulated machine, played by the test as the virtual clock runs.
*/
struct ReadmeMachine {
    bool grain = FaceplateGrain::fixSeed(test::GuideRig::grainSeed);
    SimAudioScenario scenario = SimAudioScenario::parse(Json::parse(readmeScenario()));
    test::SimulatedAudioRig audio;
    SimAudioPlayer player{audio.sim, scenario, scenario.applyTo(audio.sim), SimAudioPlayer::Timing::manual};
    std::shared_ptr<AppModel> model = audio.make();
    ModelBridge bridge{*model, audio.rig.executor};
    SimulatedMotionPreference motion{true}; // drawn still, so the renders come out the same
    MainWindow window{WindowHost{&bridge,
                                 model,
                                 audio.rig.desktop,
                                 [](const std::string&) {},
                                 &audio.rig.executor,
                                 &motion,
                                 &audio.rig.executor,
                                 "dev",
                                 {}}};
    double played = 0;

    /** The guide the main window shows, if it shows one. */
    GuideView* guide() const {
        for (QWidget* child : window.findChildren<QWidget*>())
            if (auto* guide = dynamic_cast<GuideView*>(child))
                return guide;
        return nullptr;
    }

    /**
        Lets the machine play and the model run for up to `seconds` of virtual time, a hundredth at
        a time as the simulation delivers, the views following; stops as soon as `until` holds.
    */
    bool run(double seconds, const std::function<bool()>& until) {
        for (const double end = played + seconds; !until();) {
            if (played >= end)
                return false;
            played += 0.01;
            player.playUntil(played);
            audio.rig.executor.advance(0.01);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    void press(QWidget* key) {
        ASSERT_NE(key, nullptr);
        test::click(*key);
        run(0, [] { return true; });
    }

    void render(const std::string& name) {
        test::saveArtifact(test::renderWidget(window, window.size()), name);
    }
};

TEST(GuideFromTheReadme, TheReadmesControllerWalksANewUserFromThePickerToTheDeck) {
    ASSERT_FALSE(readmeScenario().empty()) << "the README's simulated controller";
    ReadmeMachine machine;
    ASSERT_EQ(machine.scenario.devices.size(), 1u);
    machine.window.show();
    machine.run(0, [] { return true; });
    ASSERT_EQ(machine.window.route(), WindowRoute::guide) << "a first run shows the guide";
    GuideView* guide = machine.guide();
    ASSERT_NE(guide, nullptr);

    for (RigTile* tile : guide->picker()->tiles())
        if (tile->rig().id == "controller-mac")
            machine.press(tile);
    ASSERT_NE(guide->plugPanel(), nullptr);
    for (int cable = 0; guide->plugPanel() && cable < 4; ++cable)
        machine.press(guide->plugPanel()->key());
    ASSERT_NE(guide->listenPanel(), nullptr) << "the cable is plugged";

    // Detection hears the track and picks the controller by itself; the stage hears it.
    ASSERT_TRUE(
        machine.run(10, [&] { return guide->listenPanel() && guide->listenPanel()->content().heard; }))
        << "status: " << guide->listenPanel()->content().status;
    EXPECT_EQ(machine.model->selected(), SourceRef::device("usb-ddj"));
    EXPECT_EQ(guide->listenPanel()->content().heading, "Got it");
    EXPECT_EQ(guide->listenPanel()->content().status, "Hearing DDJ-400");
    machine.render("guide-readme-heard");
    ASSERT_TRUE(machine.run(3, [&] { return guide->levelPanel() != nullptr; })) << "heard, it moves on";

    // The track's peaks hold in the coach's zone: three seconds there lock the level.
    const double levelFrom = machine.played;
    LevelPanel* level = guide->levelPanel();
    machine.run(1, [] { return false; });
    EXPECT_EQ(level->content().headline, "HOLD IT THERE");
    EXPECT_GT(level->coach().held(), 0);
    machine.render("guide-readme-holding");
    ASSERT_TRUE(machine.run(8, [&] { return level->coach().locked(); })) << level->content().headline;
    EXPECT_GE(machine.played - levelFrom, 3);
    const float peak = LevelCoach::peak(machine.model->levels());
    EXPECT_GE(peak, LevelCoach::zoneLow);
    EXPECT_LE(peak, LevelCoach::zoneHigh);
    EXPECT_EQ(level->content().headline, "LEVEL LOCKED");
    ASSERT_TRUE(level->finishKey()->isVisible());
    machine.run(1, [] { return false; });
    machine.render("guide-readme-locked");

    machine.press(level->finishKey());
    EXPECT_TRUE(machine.model->didSetup());
    ASSERT_TRUE(machine.run(1, [&] { return machine.window.route() == WindowRoute::simple; }))
        << "the deck follows the guide";
    EXPECT_NE(machine.window.deck(), nullptr);
    EXPECT_EQ(machine.model->selected(), SourceRef::device("usb-ddj"));
    EXPECT_TRUE(machine.model->selectionIsManual()) << "the choice is remembered for this gear";
    machine.render("guide-readme-deck");
}

} // namespace
} // namespace tolvane
