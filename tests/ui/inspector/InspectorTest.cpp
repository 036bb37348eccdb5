// The inspector on a model with fakes: its two faces, the source rows and buttons as detection and
// takes come and go, the channel picker, and the running take's statistics.

#include "ui/inspector/Inspector.h"

#include "ui/fixtures/Offscreen.h"
#include "ui/settings/SettingsFit.h"
#include "ui/settings/SettingsPane.h"
#include "ui/window/ModeKey.h"
#include "ui/window/WindowRig.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::WindowRig;

TEST(Inspector, SwitchesBetweenTheDeckFaceAndTheSettings) {
    WindowRig rig;
    Inspector inspector(rig.host());
    inspector.show();
    EXPECT_TRUE(inspector.deckFace()->isVisible());
    EXPECT_FALSE(inspector.settingsFace()->isVisible());
    EXPECT_TRUE(inspector.keys()[0]->isChecked());

    // keys()[1] switches to the settings and keys()[0] back to the deck; each click sets the
    // model's showsSettings, and the checked key follows it.
    inspector.keys()[1]->click();
    WindowRig::settle();
    EXPECT_TRUE(rig.model->showsSettings());
    EXPECT_FALSE(inspector.deckFace()->isVisible());
    EXPECT_TRUE(inspector.settingsFace()->isVisible());
    EXPECT_TRUE(inspector.keys()[1]->isChecked());
    EXPECT_FALSE(inspector.keys()[0]->isChecked());

    inspector.keys()[0]->click();
    WindowRig::settle();
    EXPECT_FALSE(rig.model->showsSettings());
    EXPECT_TRUE(inspector.deckFace()->isVisible());
}

TEST(Inspector, ChoosingARowMovesTheMarkAndATakeLocksTheChoice) {
    WindowRig rig;
    auto app = test::detected(SourceRef::app("org.mixxx.Mixxx"), "Mixxx");
    app.reasons = {"DJ app", "playing"};
    rig.model->setSources({test::detected(SourceRef::device("usb-1"), "DJM-450", -9.f), app});
    Inspector inspector(rig.host());
    inspector.show();
    ASSERT_EQ(inspector.sourceButtons().size(), 2u);
    // The device row is marked before any click.
    EXPECT_EQ(inspector.sourceButtons()[0]->text(), QString::fromUtf8("\u2713 DJM-450"));
    EXPECT_FALSE(inspector.emptyNote()->isVisible());

    // Clicking a row selects its source as a manual choice and moves the mark.
    inspector.sourceButtons()[1]->click();
    WindowRig::settle();
    EXPECT_EQ(rig.model->selected(), SourceRef::app("org.mixxx.Mixxx"));
    EXPECT_TRUE(rig.model->selectionIsManual());
    ASSERT_EQ(inspector.sourceButtons().size(), 2u);
    EXPECT_EQ(inspector.sourceButtons()[0]->text(), "DJM-450");
    EXPECT_EQ(inspector.sourceButtons()[1]->text(), QString::fromUtf8("\u2713 Mixxx"));

    rig.startTake();
    WindowRig::settle();
    // During a take the rows and the detect button are disabled, so a click on a row leaves the
    // selection as it was.
    EXPECT_FALSE(inspector.sourceButtons()[0]->isEnabled());
    EXPECT_FALSE(inspector.detectButton()->isEnabled());
    inspector.sourceButtons()[0]->click();
    EXPECT_EQ(rig.model->selected(), SourceRef::app("org.mixxx.Mixxx")) << "locked during the take";

    // With no take and no sources, the rows go, the empty note shows and detection is offered
    // again.
    rig.model->setRecorder(std::nullopt);
    rig.model->setSources({});
    WindowRig::settle();
    EXPECT_TRUE(inspector.sourceButtons().empty());
    EXPECT_TRUE(inspector.emptyNote()->isVisible());
    EXPECT_TRUE(inspector.detectButton()->isEnabled());
}

TEST(Inspector, TheDetectButtonListensAndReturns) {
    WindowRig rig;
    Inspector inspector(rig.host());
    EXPECT_EQ(inspector.detectButton()->text(), "Detect Again");
    // While detecting, the button reads Listening… and is disabled; both come back when detecting
    // ends.
    rig.model->setDetecting(true);
    WindowRig::settle();
    EXPECT_EQ(inspector.detectButton()->text(), QString::fromUtf8("Listening\u2026"));
    EXPECT_FALSE(inspector.detectButton()->isEnabled());
    rig.model->setDetecting(false);
    WindowRig::settle();
    EXPECT_EQ(inspector.detectButton()->text(), "Detect Again");
    EXPECT_TRUE(inspector.detectButton()->isEnabled());
}

TEST(Inspector, OffersChannelPairsForInputsOfThreeChannelsOrMoreEvenDuringATake) {
    WindowRig rig(false);
    test::arrangeDevice(rig.rig, test::inputDevice("usb-8", "Audio 8 DJ", "usb", "line", 8));
    rig.model->setSources({test::detected(SourceRef::device("usb-8"), "Audio 8 DJ", -9.f)});
    // usb-1 offers no choice of pair, so the picker stays hidden.
    rig.model->selectSource(SourceRef::device("usb-1"), false);
    Inspector inspector(rig.host());
    inspector.show();
    EXPECT_FALSE(inspector.channelPicker()->isVisible()) << "two channels: no choice";

    rig.model->selectSource(SourceRef::device("usb-8"), false);
    WindowRig::settle();
    ASSERT_TRUE(inspector.channelPicker()->isVisible());
    QStringList options;
    for (int index = 0; index < inspector.channelPicker()->count(); ++index)
        options << inspector.channelPicker()->itemText(index);
    EXPECT_EQ(options, QStringList({"1 and 2", "3 and 4", "5 and 6", "7 and 8"}));

    rig.startTake();
    WindowRig::settle();
    // The picker stays enabled during a take, unlike the source rows.
    EXPECT_TRUE(inspector.channelPicker()->isEnabled());
    inspector.channelPicker()->setCurrentIndex(2);
    // In Qt, setCurrentIndex alone does not emit activated, so the signal is raised by hand as a
    // user's pick would raise it; index 2 is the pair starting at channel 5.
    Q_EMIT inspector.channelPicker()->activated(2);
    WindowRig::settle();
    EXPECT_EQ(rig.model->selectedFirstChannel(), 5);
    EXPECT_EQ(inspector.channelPicker()->currentText(), "5 and 6");
}

TEST(Inspector, ShowsThisTakeOnlyWhileTheRecorderReportsStatistics) {
    WindowRig rig;
    Inspector inspector(rig.host());
    inspector.show();
    EXPECT_FALSE(inspector.thisTake()->isVisible());

    auto bare = test::runningTake("usb-1", "DJM-450");
    // A running take without statistics leaves this take hidden.
    rig.model->setRecorder(bare);
    WindowRig::settle();
    EXPECT_FALSE(inspector.thisTake()->isVisible()) << "no statistics yet";

    // The frame counts read at 48000 per second: 96000 gives 0:00:02, and 48000 × 65 gives
    // 0:01:05, each new count replacing the shown value.
    rig.startTake(96000);
    WindowRig::settle();
    ASSERT_TRUE(inspector.thisTake()->isVisible());
    EXPECT_EQ(inspector.shownStats()[0].value, "0:00:02");
    rig.startTake(48000 * 65);
    WindowRig::settle();
    EXPECT_EQ(inspector.shownStats()[0].value, "0:01:05") << "follows each poll";

    rig.model->setRecorder(std::nullopt);
    WindowRig::settle();
    EXPECT_FALSE(inspector.thisTake()->isVisible());
}

TEST(Inspector, TheSettingsFaceIsDrawnWholeBesideTheScrollBar) {
    // For each music row state, every widget of the settings face must lie within the scroll
    // area's viewport at 340 by 560; misfits lists any that do not.
    for (const auto& state : test::musicRowStates()) {
        SCOPED_TRACE(state.name);
        WindowRig rig;
        state.arrange(*rig.model);
        rig.model->setShowsSettings(true);
        Inspector inspector(rig.host());
        // As high as in the advanced layout of the window's default size.
        inspector.resize(340, 560);
        inspector.show();
        WindowRig::settle();
        const auto& viewport = *inspector.findChild<QScrollArea*>()->viewport();
        EXPECT_EQ(test::misfits(*inspector.settingsFace(), viewport), std::vector<std::string>{});
        test::saveArtifact(test::renderWidget(inspector, inspector.size()),
                           std::string("inspector-settings-") + state.name);
    }
}

} // namespace
} // namespace tolvane
