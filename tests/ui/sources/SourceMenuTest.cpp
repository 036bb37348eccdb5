/*
 * Drives the SourceMenu widget against a model reached through a ModelBridge. populate fills a
 * QMenu from the model's sources. Triggering its actions changes the model's selection, channel
 * pair or detection. After settleViews, model changes show up in the widget, its content and any
 * menu it already has open. itemsOf flattens a menu into comparable strings, item finds an action
 * by its text, and MenuRig prepares a model with a 4-input interface and a DJ app, the interface
 * selected.
 */
#include "ui/sources/SourceMenu.h"

#include "fixtures/model/SimulatedAudioRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::ModelRig;
using test::settleViews;

/** The menu's items by their text, "|" for a divider, a submenu's title followed by its items in brackets. */
QStringList itemsOf(const QMenu& menu) {
    // Submenus are flattened into one string each, so a whole menu can be compared with a single
    // QStringList.
    QStringList items;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            items << "|";
        } else if (action->menu()) {
            QStringList inner;
            for (QAction* each : action->menu()->actions())
                inner << (each->isChecked() ? "*" : "") + each->text();
            items << action->text() + " [" + inner.join(", ") + "]";
        } else {
            items << action->text();
        }
    }
    return items;
}

// A depth-first search through submenus that returns the first action whose text matches exactly,
// or nullptr when none does.
QAction* item(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = item(*action->menu(), text))
                return inner;
    }
    return nullptr;
}

/** A model that found a 4-input interface and a DJ app, with the interface chosen automatically. */
struct MenuRig : test::BridgeRig {
    SourceRef interface = SourceRef::device("usb-4in");
    SourceRef djApp = SourceRef::app("org.mixxx.Mixxx");

    // The 4-input device is arranged on the rig before make() builds the model. The found sources
    // are then set on the model, and the interface is selected with a false second argument.
    MenuRig()
        : BridgeRig([](ModelRig& rig) {
              test::arrangeDevice(rig, test::inputDevice("usb-4in", "Audio 4 DJ", "usb", "line", 4));
              return rig.make();
          }) {
        // The interface is detected with a level and given the reasons "USB" and "signal"; the app
        // is detected with neither.
        RankedSource found = test::detected(interface, "Audio 4 DJ", -9.f);
        found.reasons = {"USB", "signal"};
        model->setSources({found, test::detected(djApp, "Mixxx")});
        model->selectSource(interface, false);
    }
};

// Expected layout: the sources, a divider, a Channels submenu (4 inputs give two pairs, the first
// checked), a divider, then the two commands.
TEST(SourceMenu, OffersTheSourcesTheirChannelPairsAndTheTwoCommands) {
    MenuRig menus;
    SourceMenu menu(menus.bridge, true);
    QMenu shown;
    menu.populate(shown);
    EXPECT_EQ(itemsOf(shown), (QStringList{"Audio 4 DJ", "Mixxx", "|", "Channels [*1 and 2, 3 and 4]", "|",
                                           "Detect Again", QString::fromUtf8("Setup\u2026")}));

    // Picking a pair records its first channel twice: as the current selection and under the
    // device's id "usb-4in".
    item(shown, "3 and 4")->trigger();
    EXPECT_EQ(menus.model->selectedFirstChannel(), 3);
    EXPECT_EQ(menus.model->firstChannel().at("usb-4in"), 3);

    // Choosing a source from the menu marks the selection as manual.
    item(shown, "Mixxx")->trigger();
    EXPECT_EQ(menus.model->selected(), menus.djApp);
    EXPECT_TRUE(menus.model->selectionIsManual());
    // Names are shown verbatim: an ampersand is not taken for a mnemonic.
    menus.model->setSources({test::detected(menus.interface, "Drum & Bass Box")});
    settleViews();
    QMenu named;
    menu.populate(named);
    // The stored action text has the ampersand doubled, so Qt shows it literally rather than as a
    // mnemonic.
    EXPECT_EQ(named.actions().first()->text(), "Drum && Bass Box");
}

// With no sources, the menu shows a disabled "No source found" placeholder in place of the list.
// The widget's accessible name is "No source".
TEST(SourceMenu, WithNothingFoundItStillOffersDetectionAndSetup) {
    test::BridgeRig f;
    SourceMenu menu(f.bridge, true);
    QMenu shown;
    menu.populate(shown);
    EXPECT_EQ(itemsOf(shown),
              (QStringList{"No source found", "|", "Detect Again", QString::fromUtf8("Setup\u2026")}));
    EXPECT_FALSE(item(shown, "No source found")->isEnabled());
    EXPECT_EQ(menu.accessibleName(), "No source");
}

// Detect Again posts the start of detection rather than starting it inside the trigger:
// detecting() is still false until the posted events run. The caption follows once the views
// settle.
TEST(SourceMenu, DetectAgainStartsADetectionWithoutWaitingAndSetupOpensTheGuide) {
    MenuRig menus;
    menus.model->setAccessDecided(true);
    SourceMenu menu(menus.bridge, true);
    QStringList opened;
    // The hook records each window that the menu asks to open; Setup asks for "guide".
    menu.setOpenWindow([&](const QString& window) { opened << window; });
    QMenu shown;
    menu.populate(shown);

    item(shown, "Detect Again")->trigger();
    EXPECT_FALSE(menus.model->detecting()) << "started after the menu's own turn";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(menus.model->detecting());
    settleViews();
    EXPECT_EQ(menu.content().caption, QString::fromUtf8("Listening\u2026"));

    item(shown, QString::fromUtf8("Setup\u2026"))->trigger();
    EXPECT_EQ(opened, QStringList{"guide"});
}

// The open menu is rebuilt from the model: it goes from 7 items to the placeholder once the
// sources are emptied. A running take disables the widget, swaps its tooltip and closes the menu.
// Clearing the recorder restores all of this.
TEST(SourceMenu, IsFixedWhileATakeRunsAndAnOpenMenuFollowsTheModel) {
    MenuRig menus;
    SourceMenu menu(menus.bridge, true);
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(menu.toolTip(), "Choose where the mix comes from");

    menu.click();
    ASSERT_NE(menu.openMenu(), nullptr);
    EXPECT_EQ(itemsOf(*menu.openMenu()).size(), 7);
    menus.model->setSources({});
    settleViews();
    EXPECT_EQ(itemsOf(*menu.openMenu()).first(), "No source found");

    menus.model->setRecorder(test::runningTake("usb-4in", "Audio 4 DJ"));
    settleViews();
    EXPECT_FALSE(menu.isEnabled());
    EXPECT_EQ(menu.toolTip(), "The source is fixed while a take runs");
    // After the take starts, the open menu may be gone (null) or just hidden; either passes.
    EXPECT_EQ(menu.openMenu() ? menu.openMenu()->isVisible() : false, false);
    menus.model->setRecorder(std::nullopt);
    settleViews();
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(menu.toolTip(), "Choose where the mix comes from");
}

// An application tap's channel count is known only while the meter holds it open. Retaining the
// meter opens the 4-channel tap, which gives 2 pairs; releasing it empties them again.
TEST(SourceMenu, AnApplicationsChannelPairsShowWhileTheMeterListensToIt) {
    MenuRig menus;
    test::FakeCaptureFactory::Source tap;
    tap.device = test::inputDevice("tap-mixxx", "Mixxx", "virtual", "line", 4);
    // The fake capture factory looks up taps by the source reference's description.
    menus.rig.captures->sources[menus.djApp.description()] = tap;
    menus.model->selectSource(menus.djApp, true);
    SourceMenu menu(menus.bridge, true);
    EXPECT_TRUE(menu.content().channelPairs.empty()) << "the tap's channels are unknown until it is opened";

    menus.model->retainMeter();
    settleViews();
    EXPECT_EQ(menu.content().channelPairs.size(), 2u);
    menus.model->releaseMeter();
    settleViews();
    EXPECT_TRUE(menu.content().channelPairs.empty());
}

TEST(SourceMenu, DetectsChoosesAndPicksAPairOnSimulatedAudio) {
    test::SimulatedAudioRig audio;
    const auto mixer = audio.addDevice("usb-mixer", "DJM Mixer");
    const auto interface = audio.addDevice("usb-dvs", "DVS Interface", AudioTransportType::usb, 4);
    const auto model = audio.make();
    model->setAccessDecided(true);
    ModelBridge bridge(*model, audio.rig.executor);
    // The second argument is false here, which builds the full label; the rendering test builds
    // the compact label with true.
    SourceMenu menu(bridge, false);
    QMenu shown;
    menu.populate(shown);

    item(shown, "Detect Again")->trigger();
    QCoreApplication::sendPostedEvents();
    settleViews();
    EXPECT_EQ(menu.content().caption, QString::fromUtf8("Listening\u2026"));
    audio.play(mixer, {0.5f, 0.25f});
    audio.play(interface, {0.1f, 0.1f});
    // Detection runs on the manual executor, so advancing it by one listening pass is what ends
    // detection.
    audio.rig.executor.advance(ListeningPass::seconds);
    ASSERT_FALSE(model->detecting());
    settleViews();
    QStringList names;
    for (const SourceMenuEntry& entry : menu.content().entries)
        names << entry.title;
    EXPECT_TRUE(names.contains("DJM Mixer") && names.contains("DVS Interface"))
        << names.join(", ").toStdString();

    QMenu again;
    menu.populate(again);
    // Choosing a device by hand gives the caption "Your choice". Its 4 inputs give two pairs.
    item(again, "DVS Interface")->trigger();
    settleViews();
    EXPECT_EQ(menu.content().label, "DVS Interface");
    EXPECT_EQ(menu.content().caption, "Your choice");
    ASSERT_EQ(menu.content().channelPairs.size(), 2u);
    QMenu withPairs;
    menu.populate(withPairs);
    item(withPairs, "3 and 4")->trigger();
    // Choosing "3 and 4" stores both channels of the pair for that device.
    EXPECT_EQ(model->channelPair(SourceRef::device("usb-dvs")), (std::vector<int>{3, 4}));
    settleViews();
    EXPECT_TRUE(menu.content().channelPairs[1].chosen);
}

// Saves images of the compact and full labels, the listening label, the open menu and its Channels
// submenu. Only the compact label's width is asserted.
TEST(SourceMenu, RendersItsLabelsAndMenu) {
    MenuRig menus;
    SourceMenu compact(menus.bridge, true);
    const QImage label = test::renderWidget(compact, compact.sizeHint());
    test::saveArtifact(label, "source-menu-compact");
    EXPECT_GT(label.width(), 80);
    SourceMenu full(menus.bridge, false);
    test::saveArtifact(test::renderWidget(full, full.sizeHint()), "source-menu-label");
    menus.model->setDetecting(true);
    settleViews();
    test::saveArtifact(test::renderWidget(full, full.sizeHint()), "source-menu-label-listening");

    QMenu shown;
    compact.populate(shown);
    shown.ensurePolished();
    test::saveArtifact(test::renderWidget(shown, shown.sizeHint()), "source-menu-open");
    // The Channels submenu exists because the selected interface has 4 inputs.
    QMenu* channels = item(shown, "Channels")->menu();
    test::saveArtifact(test::renderWidget(*channels, channels->sizeHint()), "source-menu-channels");
}

} // namespace
} // namespace tolvane
