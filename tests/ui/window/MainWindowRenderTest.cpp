// Pictures of the main window in its main states, both layouts, the takes page and the guide,
// saved for a person to judge the whole by, with a probe or two that the parts stand where they
// belong.

#include "ui/window/MainWindow.h"

#include "ui/controls/FaceplateGrain.h"
#include "ui/controls/StartStopKey.h"
#include "ui/inspector/Inspector.h"
#include "ui/sources/SourceMenu.h"
#include "ui/style/Palette.h"
#include "ui/window/ControlsRow.h"
#include "ui/window/WindowRig.h"
#include "ui/window/WindowSize.h"

#include "ui/fixtures/Offscreen.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::WindowRig;

/** findChild() would take any button for it: the menu has no meta-object of its own. */
SourceMenu* sourceMenuIn(QWidget& parent) {
    // Each button's C++ type is tested in findChildren order; the first SourceMenu found is
    // returned, and nullptr means the parent holds none.
    for (auto* button : parent.findChildren<QAbstractButton*>())
        if (auto* menu = dynamic_cast<SourceMenu*>(button))
            return menu;
    return nullptr;
}

// settings, takes and guide change only which page the window shows, on a rig that is otherwise
// the ready one; noSource alone is built without a source.
enum class State { noSource, ready, recording, playing, settings, takes, guide };

/** A rig arranged in `state`, with two earlier takes listed and a warning about the level. */
std::unique_ptr<WindowRig> arranged(State state, bool advanced) {
    // The rig's flag is false only for noSource, which also lists no sources below.
    auto rig = std::make_unique<WindowRig>(state != State::noSource);
    AppModel& model = *rig->model;
    model.setIsAdvanced(advanced);
    model.setDeckMotion(false);
    // Two takes, with a creation time only on the first; the first is the one played in the
    // playing state.
    std::vector<Take> takes(2);
    takes[0].url = "/takes/mix-2026-03-14_21-05-09.caf";
    takes[1].url = "/takes/mix-2026-03-07_22-40-11.caf";
    takes[0].created = *Iso8601::parse("2026-03-14T21:05:09Z");
    model.setTakes(takes);
    // The app is made in every state but listed only next to the mixer, which comes first in
    // setSources.
    auto mixxx = test::detected(SourceRef::app("org.mixxx.Mixxx"), "Mixxx");
    mixxx.reasons = {"DJ app", "silent"};
    if (state != State::noSource) {
        auto mixer = test::detected(SourceRef::device("usb-1"), "DJM-450", -9.f);
        mixer.reasons = {"USB", "signal"};
        model.setSources({mixer, mixxx});
    }
    switch (state) {
    case State::recording:
        // The count given to startTake is 48000 × 754 = 36,192,000.
        rig->startTake(48000 * 754);
        break;
    case State::playing:
        // The file is entered in the fake players before play() is handed the same url; seek()
        // follows play().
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
        // The guide comes from setup being marked undone, not from a page flag as with settings
        // and takes.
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
    // The size is read after arranging, so the guide (didSetup false) and the advanced layout get
    // their own ideal sizes: 480×580 for simple, 980×620 for the guide.
    const auto size = WindowSize::of(rig->model->didSetup(), rig->model->isAdvanced());
    // Shown, as on screen: rows added later are laid out only in a shown window.
    window.resize(size.idealWidth, size.idealHeight);
    window.show();
    WindowRig::settle();
    // The render is taken at the same ideal size, saved under `name` and returned for the probes.
    const QImage image = test::renderWidget(window, QSize(size.idealWidth, size.idealHeight));
    test::saveArtifact(image, name);
    return image;
}

TEST(MainWindowRender, SimpleLayout) {
    // The grain seed is fixed before any picture is made; if it cannot be fixed, the test stops
    // with nothing saved.
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    const std::pair<State, const char*> states[] = {{State::noSource, "no-source"},
                                                    {State::ready, "ready"},
                                                    {State::recording, "recording"},
                                                    {State::playing, "playing"}};
    for (const auto& [state, name] : states) {
        const QImage image = render(state, false, std::string("window-simple-") + name);
        // Every simple state, noSource included, comes out at 480×580.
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
    // The takes page is only saved; the guide is rendered with advanced false and still comes out
    // at the guide's 980×620.
    render(State::takes, true, "window-takes");
    const QImage guide = render(State::guide, false, "window-guide");
    EXPECT_EQ(guide.size(), QSize(980, 620));
}

TEST(MainWindowRender, ALongSourceNameGivesWayAndTheSimpleLayoutKeepsItsWidth) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    // The name is far wider than the 480-pixel row, so the menu has to shorten it.
    const std::string name = "Pioneer DJ DDJ-FLX10 Four Channel Controller with its Built-in Audio Interface";
    WindowRig rig(true, name);
    // The rig hands the name to the model unchanged; the checks below compare against it.
    ASSERT_EQ(rig.model->sourceName(), name);
    MainWindow window(rig.host());
    window.resize(480, 580);
    window.show();
    WindowRig::settle();
    const QImage image = test::renderWidget(window, QSize(480, 580));
    test::saveArtifact(image, "window-simple-long-source");

    EXPECT_LE(window.minimumSizeHint().width(), 480) << "the row lays out at the simple width";
    ControlsRow& row = *window.controls();
    EXPECT_EQ(row.width(), 480);
    auto* menu = sourceMenuIn(row);
    ASSERT_NE(menu, nullptr);
    // The menu's geometry is in its parent's pixels; moving it by the parent's offset in the row
    // gives a rectangle that can be compared with the row's width.
    const QRect shown = menu->geometry().translated(menu->parentWidget()->mapTo(&row, QPoint()));
    // With the 480-pixel row, the right edge may be at most 458.
    EXPECT_LE(shown.right(), row.width() - 22) << "inside the row's inset";
    // The shown label ends in the ellipsis, and with that character chopped it must be the start
    // of the full name.
    EXPECT_TRUE(menu->shownLabel().endsWith(QChar(0x2026))) << menu->shownLabel().toStdString();
    EXPECT_TRUE(QString::fromStdString(name).startsWith(menu->shownLabel().chopped(1)));
    EXPECT_EQ(menu->accessibleName().toStdString(), name) << "a screen reader hears it whole";
    // The tooltip carries the full name first and the usual help last.
    EXPECT_TRUE(menu->toolTip().startsWith(QString::fromStdString(name)));
    EXPECT_TRUE(menu->toolTip().endsWith("Choose where the mix comes from"));
    // The status line is at least as wide as the menu, so the shortened menu does not narrow the
    // column.
    EXPECT_GE(row.status()->width(), menu->width()) << "the status line keeps the column's width";

    // A short name is shown whole, and its help is the usual one.
    WindowRig plain;
    // The trailing underscore is there because short is a C++ keyword.
    MainWindow short_(plain.host());
    short_.resize(480, 580);
    short_.show();
    WindowRig::settle();
    auto* whole = sourceMenuIn(*short_.controls());
    ASSERT_NE(whole, nullptr);
    // The default rig's source is the mixer, shown whole, and its tooltip is the help alone.
    EXPECT_EQ(whole->shownLabel(), "DJM-450");
    EXPECT_EQ(whole->toolTip(), "Choose where the mix comes from");
}

} // namespace
} // namespace tolvane
