// Pictures of the main window in its main states, both layouts, the takes page and the guide,
// saved for a person to judge the whole by, with a probe or two that the parts stand where they
// belong.

#include "ui/window/MainWindow.h"

#include "ui/controls/FaceplateGrain.h"
#include "ui/controls/StartStopKey.h"
#include "ui/inspector/Inspector.h"
#include "ui/style/Palette.h"
#include "ui/window/WindowRig.h"
#include "ui/window/WindowSize.h"

#include "ui/fixtures/Offscreen.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::WindowRig;

enum class State { noSource, ready, recording, playing, settings, takes, guide };

/** A rig arranged in `state`, with two earlier takes listed and a warning about the level. */
std::unique_ptr<WindowRig> arranged(State state, bool advanced) {
    auto rig = std::make_unique<WindowRig>(state != State::noSource);
    AppModel& model = *rig->model;
    model.setIsAdvanced(advanced);
    model.setDeckMotion(false);
    std::vector<Take> takes(2);
    takes[0].url = "/takes/mix-2026-03-14_21-05-09.caf";
    takes[1].url = "/takes/mix-2026-03-07_22-40-11.caf";
    takes[0].created = *Iso8601::parse("2026-03-14T21:05:09Z");
    model.setTakes(takes);
    auto mixxx = test::detected(SourceRef::app("org.mixxx.Mixxx"), "Mixxx");
    mixxx.reasons = {"DJ app", "silent"};
    if (state != State::noSource) {
        auto mixer = test::detected(SourceRef::device("usb-1"), "DJM-450", -9.f);
        mixer.reasons = {"USB", "signal"};
        model.setSources({mixer, mixxx});
    }
    switch (state) {
    case State::recording:
        rig->startTake(48000 * 754);
        break;
    case State::playing:
        rig->rig.players->files[takes[0].url] = {3725};
        model.play(takes[0]);
        model.seek(0.3);
        break;
    case State::settings:
        model.setShowsSettings(true);
        break;
    case State::takes:
        model.setShowsTakes(true);
        break;
    case State::guide:
        model.setDidSetup(false);
        break;
    case State::noSource:
    case State::ready:
        break;
    }
    return rig;
}

QImage render(State state, bool advanced, const std::string& name) {
    auto rig = arranged(state, advanced);
    MainWindow window(rig->host());
    const auto size = WindowSize::of(rig->model->didSetup(), rig->model->isAdvanced());
    // Shown, as on screen: rows added later are laid out only in a shown window.
    window.resize(size.idealWidth, size.idealHeight);
    window.show();
    WindowRig::settle();
    const QImage image = test::renderWidget(window, QSize(size.idealWidth, size.idealHeight));
    test::saveArtifact(image, name);
    return image;
}

TEST(MainWindowRender, SimpleLayout) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    const std::pair<State, const char*> states[] = {{State::noSource, "no-source"},
                                                    {State::ready, "ready"},
                                                    {State::recording, "recording"},
                                                    {State::playing, "playing"}};
    for (const auto& [state, name] : states) {
        const QImage image = render(state, false, std::string("window-simple-") + name);
        EXPECT_EQ(image.size(), QSize(480, 580)) << name;
    }
}

TEST(MainWindowRender, AdvancedLayoutWithTheInspectorOnItsInkCard) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    const std::pair<State, const char*> states[] = {{State::ready, "ready"},
                                                    {State::recording, "recording"},
                                                    {State::playing, "playing"},
                                                    {State::settings, "settings"}};
    for (const auto& [state, name] : states) {
        const QImage image = render(state, true, std::string("window-advanced-") + name);
        // Inside the inspector's card, under its keys, left of the scroll bar.
        EXPECT_TRUE(test::sameColour(test::pixelAt(image, 920 - 22 - 330, 38 + 50), Palette::ink(), 3))
            << name;
    }
}

TEST(MainWindowRender, TakesPageAndGuide) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    render(State::takes, true, "window-takes");
    const QImage guide = render(State::guide, false, "window-guide");
    EXPECT_EQ(guide.size(), QSize(980, 620));
}

} // namespace
} // namespace tolvane
