// The take cards' and the takes list's keys as a keyboard and a screen reader meet them: the
// accessibility tree's names, roles and actions, the Tab walk in reading order, Space and Return on
// the focused key only, Escape out of a menu, and the focus ring on each key.

#include "ui/controls/PlaybackBar.h"
#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/paint/FocusRing.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakesColumn.h"
#include "ui/takes/TakesList.h"
#include "ui/takes/TakesPage.h"
#include "ui/takes/TakesRig.h"
#include "ui/takes/TextKey.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane {
namespace {

using test::arrangedTake;
using test::ModelRig;
using test::overviewWith;
using test::utc;

/** Two takes, the older clipped and posted; both overviews held. */
std::shared_ptr<AppModel> twoTakes(ModelRig& rig) {
    auto model = rig.make();
    const Take newer = arrangedTake(rig, "/m/mix-2.caf", "2026-09-20T07:50:00Z", 2400);
    const Take older = arrangedTake(rig, "/m/mix-1.caf", "2026-09-19T21:04:00Z");
    rig.takes->folders[model->takesFolder()] = {newer, older};
    model->reloadTakes();
    model->setOverviews({{newer.url, overviewWith()}, {older.url, overviewWith({80, 81, 402}, 57)}});
    model->setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
    return model;
}

// Holds what a screen reader learns about one key: its name, role, description and offered
// actions. Defaulted equality lets a whole card's keys be compared in one EXPECT_EQ.
struct KeyFacts {
    std::string name;
    QAccessible::Role role;
    std::string description;
    QStringList actions;
    bool operator==(const KeyFacts&) const = default;
};

// Lets gtest print a failing KeyFacts readably instead of dumping raw bytes.
void PrintTo(const KeyFacts& key, std::ostream* out) {
    *out << key.name << " (" << key.role << ", \"" << key.description << "\", "
         << key.actions.join(",").toStdString() << ")";
}

// Reads every accessible child of a card or row, in child order. Keys without an action interface
// get an empty action list rather than a null dereference.
std::vector<KeyFacts> keysOf(QAccessibleInterface& item) {
    std::vector<KeyFacts> keys;
    for (int index = 0; index < item.childCount(); ++index) {
        QAccessibleInterface* key = item.child(index);
        auto* actions = key->actionInterface();
        keys.push_back({key->text(QAccessible::Name).toStdString(), key->role(),
                        key->text(QAccessible::Description).toStdString(),
                        actions ? actions->actionNames() : QStringList()});
    }
    return keys;
}

// Returns the first child whose accessible name matches exactly, or nullptr. Callers chain
// straight onto the result, so a missing name crashes the test rather than failing it.
QAccessibleInterface* keyNamed(QAccessibleInterface& item, const QString& name) {
    for (int index = 0; index < item.childCount(); ++index)
        if (item.child(index)->text(QAccessible::Name) == name)
            return item.child(index);
    return nullptr;
}

// Only direct children are searched, so a menu must be parented to the view passed in to be found.
QMenu* shownMenu(QWidget& owner) {
    for (QMenu* menu : owner.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (menu->isVisible())
            return menu;
    return nullptr;
}

// Settling events after closing lets the close finish before the next step looks for menus or
// focus.
void closeMenus(QWidget& owner) {
    for (QMenu* menu : owner.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        menu->close();
    test::settleEvents();
}

// Plain keys offer only press. ButtonMenu keys offer both press and show-menu, in that order.
const QStringList press{QAccessibleActionInterface::pressAction()};
const QStringList pressOrShow{QAccessibleActionInterface::pressAction(),
                              QAccessibleActionInterface::showMenuAction()};

TEST(TakesKeyboard, ACardsKeysHaveTheirTitlesRolesAndActions) {
    test::BridgeRig f(twoTakes);
    QWidget window;
    // The width of 421 makes the column lay out its cards before the accessible tree is read.
    auto* column = new TakesColumn(f.bridge, f.rig.desktop, utc(), &window);
    column->resize(421, 400);
    window.show();
    test::settleEvents();

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(column);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::List);
    EXPECT_EQ(view->text(QAccessible::Name), "Takes");
    ASSERT_EQ(view->childCount(), 2);
    QAccessibleInterface* newer = view->child(0);
    QAccessibleInterface* older = view->child(1);
    EXPECT_EQ(newer->role(), QAccessible::ListItem);
    EXPECT_EQ(newer->text(QAccessible::Name).toStdString(), "SUN, SEP 20, 7:50\u202fAM");
    EXPECT_EQ(newer->text(QAccessible::Description).toStdString(), "0:40:00, NO CLIPPING");
    EXPECT_EQ(view->indexOfChild(older), 1);
    EXPECT_EQ(newer->parent(), view);
    // Checks only the first key, as a sample that key rectangles sit in the card's screen area.
    EXPECT_TRUE(newer->rect().contains(newer->child(0)->rect())) << "a key lies on its card";

    EXPECT_EQ(keysOf(*newer),
              (std::vector<KeyFacts>{
                  {"Play", QAccessible::Button, "Play on the deck", press},
                  {"MIXCLOUD", QAccessible::Button, "Connect Mixcloud, then post this take", press},
                  {"Share", QAccessible::ButtonMenu, "Share", pressOrShow},
                  {"More", QAccessible::ButtonMenu, "", pressOrShow},
              }));
    // The posted older take puts its ON MIXCLOUD link first and has no MIXCLOUD post key.
    EXPECT_EQ(keysOf(*older), (std::vector<KeyFacts>{
                                  {"ON MIXCLOUD", QAccessible::Link, "", press},
                                  {"Play", QAccessible::Button, "Play on the deck", press},
                                  {"Share", QAccessible::ButtonMenu, "Share", pressOrShow},
                                  {"More", QAccessible::ButtonMenu, "", pressOrShow},
                              }));

    keyNamed(*older, "ON MIXCLOUD")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.rig.desktop->openedURLs, std::vector<std::string>{"https://www.mixcloud.com/kay/mix-1/"});
    // Playing the newer take renames its Play key to Pause. The interfaces are looked up again by
    // name after each change because the names move.
    keyNamed(*newer, "Play")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.model->playing(), f.model->takes()[0]);
    EXPECT_NE(keyNamed(*newer, "Pause"), nullptr) << "the key's name follows the take on the deck";
    keyNamed(*newer, "More")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QMenu* menu = shownMenu(*column);
    ASSERT_NE(menu, nullptr) << "pressing More opens the take menu";
    EXPECT_EQ(menu->actions().first()->text(), "Play on the Deck");
    closeMenus(*column);

    // A recorder state with a pid set counts as a take in progress. That disables every card's
    // Play key and swaps its description for the reason.
    RecorderState recording;
    recording.pid = 7;
    f.model->setRecorder(recording);
    QAccessibleInterface* play = keyNamed(*older, "Play");
    EXPECT_TRUE(play->state().disabled);
    EXPECT_TRUE(play->actionInterface()->actionNames().isEmpty()) << "a disabled key offers no action";
    EXPECT_EQ(keyNamed(*older, "Play")->text(QAccessible::Description), "Stop the take first");
}

TEST(TakesKeyboard, AListRowsKeysHaveTheirTitlesRolesAndActions) {
    test::BridgeRig f(twoTakes);
    QWidget window;
    auto* list = new TakesList(f.bridge, f.rig.desktop, utc(), &window);
    // Sized to its size hint so both rows get laid out and become accessible children.
    list->resize(340, list->sizeHint().height());
    window.show();
    test::settleEvents();

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    ASSERT_EQ(view->childCount(), 2);
    // Child 1 is the older take. Its description adds size, sample rate and duration after the
    // title.
    QAccessibleInterface* row = view->child(1);
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->text(QAccessible::Name).toStdString(), "Sep 19, 9:04\u202fPM");
    EXPECT_EQ(row->text(QAccessible::Description).toStdString(), "562 MB, 48000 Hz, 0:32:34");
    EXPECT_EQ(keysOf(*row), (std::vector<KeyFacts>{
                                {"Play", QAccessible::Button, "Play on the deck", press},
                                {"Export", QAccessible::ButtonMenu,
                                 "Export for upload: WAV, FLAC, Apple Lossless or AAC", pressOrShow},
                                {"Show in File Manager", QAccessible::Button, "Show in File Manager", press},
                            }));

    keyNamed(*row, "Show in File Manager")
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.rig.desktop->revealed,
              std::vector<std::vector<std::filesystem::path>>{{f.model->takes()[1].url}});
    // Uses show-menu rather than press to open the export format menu. The menu has one entry per
    // format named in the key's description.
    keyNamed(*row, "Export")->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QMenu* formats = shownMenu(*list);
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->actions().size(), 4);
    closeMenus(*list);
    keyNamed(*row, "Play")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.model->playing(), f.model->takes()[1]);
}

/** A window as the main one puts them together: the takes page, the takes list and one more control. */
struct KeyboardRig {
    // Members initialise in declaration order, so the bridge exists before the widgets that take
    // it. The widgets are unparented until the constructor's layout reparents them into window.
    test::BridgeRig f{twoTakes};
    QWidget window;
    TakesPage* page = new TakesPage(f.bridge, f.rig.desktop, utc());
    TakesList* list = new TakesList(f.bridge, f.rig.desktop, utc());
    PlaybackBar* bar = new PlaybackBar(f.bridge);
    QPushButton* after = new QPushButton(QStringLiteral("After"));

    // The stacking order (page, list, bar, after) sets the Tab chain that the walk tests expect.
    // "after" gives Tab somewhere to land past the list.
    KeyboardRig() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page, 1);
        layout->addWidget(list);
        layout->addWidget(bar);
        layout->addWidget(after);
        window.resize(465, 720);
        window.show();
        // Activating the window and settling lets QApplication::focusWidget report the focus the
        // tests set.
        window.activateWindow();
        test::settleEvents();
    }

    /** A key pressed and let go, as the window system delivers it: to an open menu, else to the focus. */
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The target is evaluated again after the press because the press can open a menu, which
        // then has to get the release, or close one.
        const auto target = [] {
            QWidget* popup = QApplication::activePopupWidget();
            return popup ? popup : QApplication::focusWidget();
        };
        ASSERT_NE(target(), nullptr);
        // Only Space carries text, so a control that reads the event text sees a space.
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target(), &down);
        // If the press left nothing to receive the release, the release is skipped.
        if (QWidget* receiver = target()) {
            QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
            QApplication::sendEvent(receiver, &up);
        }
        test::settleEvents();
    }

    /** Where the focus is, as a screen reader names it: "card 0: Play", "FILE MANAGER". */
    std::string focus() const {
        // Returns "nothing" with no focus. For a plain widget it returns the accessible name, or
        // the class name when that is empty.
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return "nothing";
        const auto* view = dynamic_cast<KeyedView*>(focused);
        if (!view)
            return focused->accessibleName().isEmpty() ? focused->metaObject()->className()
                                                       : focused->accessibleName().toStdString();
        // In a keyed view the focused key is read from the accessible focus child. A view with no
        // key focused reads as "card -1: ?" when its index is -1.
        QAccessibleInterface* key = QAccessible::queryAccessibleInterface(focused)->focusChild();
        // Only the page's column counts as cards; any other keyed view is labelled a row.
        const std::string kind = view == page->column() ? "card " : "row ";
        return kind + std::to_string(view->focusedIndex()) + ": " +
               (key ? key->text(QAccessible::Name).toStdString() : "?");
    }
};

TEST(TakesKeyboard, TabWalksTheKeysOfEachCardAndRowInReadingOrder) {
    KeyboardRig k;
    // The walk starts at the page's FILE MANAGER key, so the list opens with it and holds 15
    // stops. The loop then makes 14 Tabs.
    k.page->fileManagerKey()->setFocus(Qt::TabFocusReason);
    const std::vector<std::string> walk{
        "FILE MANAGER",  "card 0: Play",  "card 0: MIXCLOUD",
        "card 0: Share", "card 0: More",  "card 1: ON MIXCLOUD",
        "card 1: Play",  "card 1: Share", "card 1: More",
        "row 0: Play",   "row 0: Export", "row 0: Show in File Manager",
        "row 1: Play",   "row 1: Export", "row 1: Show in File Manager",
    };
    std::vector<std::string> seen{k.focus()};
    for (std::size_t step = 1; step < walk.size(); ++step) {
        k.key(Qt::Key_Tab);
        seen.push_back(k.focus());
    }
    EXPECT_EQ(seen, walk);
    k.key(Qt::Key_Tab);
    // Checks only that the focus label no longer starts with "row". It does not check where the
    // focus went.
    EXPECT_NE(k.focus().rfind("row", 0), 0u) << "past the last key the focus leaves the list";

    std::vector<std::string> back{k.focus()};
    // One Backtab returns to the last row key. Nine more step back through the row and card keys:
    // row 1 has two left, row 0 three, card 1 four. That ends on card 1's ON MIXCLOUD link.
    k.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(k.focus(), "row 1: Show in File Manager");
    for (int step = 0; step < 9; ++step)
        k.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(k.focus(), "card 1: ON MIXCLOUD");

    // While a take records the play keys cannot be pressed, so Tab passes them by.
    RecorderState recording;
    recording.pid = 7;
    k.f.model->setRecorder(recording);
    test::settleEvents();
    k.page->fileManagerKey()->setFocus(Qt::TabFocusReason);
    // Card 0's Play key is disabled while recording, so the first Tab goes straight to MIXCLOUD.
    k.key(Qt::Key_Tab);
    EXPECT_EQ(k.focus(), "card 0: MIXCLOUD");
}

TEST(TakesKeyboard, SpaceAndReturnPressTheFocusedKeyOnlyAndEscapeClosesItsMenu) {
    KeyboardRig k;
    // Playing the older take shows the playback bar, whose Space shortcut would pause the deck. So
    // each Space below also checks that the focused key took it instead.
    k.f.model->play(k.f.model->takes()[1]);
    test::settleEvents();
    ASSERT_TRUE(k.bar->isVisible()) << "the bar's Space shortcut is live";

    k.page->fileManagerKey()->setFocus(Qt::TabFocusReason);
    k.key(Qt::Key_Space);
    EXPECT_EQ(k.f.rig.desktop->revealed.size(), 1u) << "Space pressed the FILE MANAGER key";
    EXPECT_FALSE(k.f.model->playbackPaused()) << "and nothing else";
    k.key(Qt::Key_Return);
    EXPECT_EQ(k.f.rig.desktop->revealed.size(), 2u);

    // Two Tabs pass card 0's Play to reach MIXCLOUD. Nothing records here, so Play is not skipped.
    k.key(Qt::Key_Tab);
    k.key(Qt::Key_Tab);
    ASSERT_EQ(k.focus(), "card 0: MIXCLOUD");
    k.key(Qt::Key_Tab);
    ASSERT_EQ(k.focus(), "card 0: Share");
    k.key(Qt::Key_Space);
    QMenu* share = shownMenu(*k.page->column());
    ASSERT_NE(share, nullptr) << "Space opened the share menu";
    EXPECT_FALSE(k.f.model->playbackPaused()) << "and did not pause the deck";
    EXPECT_EQ(share->actions().first()->text(), "Copy File");
    k.key(Qt::Key_Escape);
    EXPECT_EQ(shownMenu(*k.page->column()), nullptr) << "Escape closes the menu";
    EXPECT_EQ(k.focus(), "card 0: Share") << "and the focus is back on its key";

    // Three Tabs pass card 0's More and card 1's ON MIXCLOUD link to land on card 1's play key. It
    // reads Pause because the older take is on the deck.
    for (int step = 0; step < 3; ++step)
        k.key(Qt::Key_Tab);
    ASSERT_EQ(k.focus(), "card 1: Pause");
    k.key(Qt::Key_Return);
    EXPECT_TRUE(k.f.model->playbackPaused()) << "Return pressed Pause";
    EXPECT_EQ(k.focus(), "card 1: Play") << "the focus stays on the key as its title changes";

    // The window system turns the menu key into this event.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(QApplication::focusWidget(), &fromKeyboard);
    test::settleEvents();
    QMenu* menu = shownMenu(*k.page->column());
    ASSERT_NE(menu, nullptr) << "the menu key opens the focused card's take menu";
    k.key(Qt::Key_Escape);
    EXPECT_EQ(shownMenu(*k.page->column()), nullptr);
}

TEST(TakesKeyboard, AnOpenTakeMenuFollowsTheModelAndAnEntryGoneBusyUnderTheHighlightPressesNothing) {
    KeyboardRig k;
    k.page->fileManagerKey()->setFocus(Qt::TabFocusReason);
    // Four Tabs from FILE MANAGER reach card 0's More: Play, MIXCLOUD, Share, More.
    for (int step = 0; step < 4; ++step)
        k.key(Qt::Key_Tab);
    ASSERT_EQ(k.focus(), "card 0: More");
    k.key(Qt::Key_Space);
    QMenu* menu = shownMenu(*k.page->column());
    ASSERT_NE(menu, nullptr);
    QAction* play = menu->actions().first();
    ASSERT_EQ(play->text(), "Play on the Deck");
    // The first entry is highlighted by hand so that Return would trigger it.
    menu->setActiveAction(play);

    // A take starts from the hot key while the menu is open: the entry goes busy where it stands.
    RecorderState recording;
    recording.pid = 7;
    k.f.model->setRecorder(recording);
    test::settleEvents();
    EXPECT_FALSE(play->isEnabled());
    EXPECT_EQ(menu->activeAction(), play) << "the highlight stays on it";
    // Return goes to the open menu, found through activePopupWidget in key().
    k.key(Qt::Key_Return);
    EXPECT_FALSE(k.f.model->playing()) << "and Return plays nothing";

    // Clearing the recorder enables the entry again without closing the menu. The same highlighted
    // entry now plays on Return.
    k.f.model->setRecorder(std::nullopt);
    test::settleEvents();
    ASSERT_TRUE(play->isEnabled());
    k.key(Qt::Key_Return);
    EXPECT_TRUE(k.f.model->playing()) << "ready again, it plays";
}

TEST(TakesKeyboard, TheFocusStaysWithItsTakeAndWhereItsKeyWasWhenTheKeyGoes) {
    KeyboardRig k;
    k.page->fileManagerKey()->setFocus(Qt::TabFocusReason);
    k.key(Qt::Key_Tab);
    k.key(Qt::Key_Tab);
    ASSERT_EQ(k.focus(), "card 0: MIXCLOUD");
    const Take newer = k.f.model->takes()[0];
    const Take older = k.f.model->takes()[1];

    // A newer take comes in on top: the focus moves down with its take.
    const Take newest = arrangedTake(k.f.rig, "/m/mix-3.caf", "2026-09-21T20:00:00Z");
    k.f.rig.takes->folders[k.f.model->takesFolder()] = {newest, newer, older};
    k.f.model->reloadTakes();
    test::settleEvents();
    EXPECT_EQ(k.focus(), "card 1: MIXCLOUD");

    // Posted, the take shows its link in place of the key: no key takes the focus over, so a second
    // Space presses nothing; Tab goes on from where the key was, in either direction.
    k.f.model->setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"},
                                 {"mix-2.caf", "https://www.mixcloud.com/kay/mix-2/"}});
    test::settleEvents();
    // Once mix-2 has a Mixcloud page, card 1's focused MIXCLOUD key is replaced by a link, and
    // neither the column's key nor its card index is set any more.
    EXPECT_EQ(k.focus(), "card -1: ?");
    EXPECT_FALSE(k.page->column()->focusedOutline()) << "no ring";
    k.key(Qt::Key_Space);
    k.key(Qt::Key_Return);
    EXPECT_FALSE(k.f.model->playing());
    EXPECT_TRUE(k.f.rig.desktop->openedURLs.empty());
    // The posted card's order is link, Play, Share, More. Tab picks up after the missing key's
    // place, so it reaches Share rather than the link or Play.
    k.key(Qt::Key_Tab);
    EXPECT_EQ(k.focus(), "card 1: Share");
    k.f.model->setMixcloudPages({});
    test::settleEvents();
    // Tab then Backtab after the key comes back puts the focus on Share again. This is the
    // starting point for the check that follows.
    k.key(Qt::Key_Tab);
    k.key(Qt::Key_Backtab);
    ASSERT_EQ(k.focus(), "card 1: Share");
    k.f.model->setMixcloudPages({{"mix-2.caf", "https://www.mixcloud.com/kay/mix-2/"}});
    test::settleEvents();
    EXPECT_EQ(k.focus(), "card 1: Share") << "a key that goes elsewhere on the card moves nothing";

    // Trashed, its card goes with the focus: nothing, until Tab reaches the card now in its place.
    k.f.rig.takes->folders[k.f.model->takesFolder()] = {newest, older};
    k.f.model->reloadTakes();
    test::settleEvents();
    EXPECT_EQ(k.focus(), "card -1: ?");
    k.key(Qt::Key_Space);
    EXPECT_FALSE(k.f.model->playing());
    k.key(Qt::Key_Tab);
    EXPECT_EQ(k.focus(), "card 1: Play");
}

TEST(TakesKeyboard, TabScrollsTheFocusedCardIntoSight) {
    test::BridgeRig f([](ModelRig& rig) {
        auto model = rig.make();
        std::vector<Take> takes;
        // Six unposted takes give six cards. arrangedTake is called without a timestamp here.
        for (int i = 0; i < 6; ++i)
            takes.push_back(arrangedTake(rig, "/m/mix-" + std::to_string(i) + ".caf"));
        rig.takes->folders[model->takesFolder()] = takes;
        model->reloadTakes();
        return model;
    });
    TakesPage page(f.bridge, f.rig.desktop, utc());
    page.resize(465, 420);
    page.show();
    page.activateWindow();
    test::settleEvents();
    page.column()->setFocus(Qt::TabFocusReason);
    // Only presses are sent, straight to the column, with no settling between them. Four Tabs per
    // card end on the sixth card, index 5. The window is short enough that its card starts out of
    // sight.
    for (int step = 0; step < 4 * 5; ++step) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(page.column(), &tab);
    }
    test::settleEvents();
    ASSERT_EQ(page.column()->focusedIndex(), 5);
    // The visible region shows what the scroll area actually displays, so the card must lie inside
    // it after scrolling.
    const QRect shown = page.column()->visibleRegion().boundingRect();
    EXPECT_TRUE(shown.contains(page.column()->cardRect(5).toAlignedRect())) << "the last card is in sight";
}

// Paints the widget over the plate colour so ring pixels are compared against the real background,
// not transparency.
QImage onPlate(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::plate());
    widget.render(&image);
    return image;
}

TEST(TakesKeyboard, TheFocusRingShowsOnEachKeyOfACardAndARow) {
    KeyboardRig k;
    TakesColumn& column = *k.page->column();
    k.page->fileManagerKey()->setFocus(Qt::TabFocusReason);
    const QImage header = onPlate(*k.page->fileManagerKey());
    test::saveArtifact(header, "takes-focus-file-manager");
    const QRectF text = k.page->fileManagerKey()->textRect();
    // Samples the row through the text's vertical middle, just left of the text by a fixed inset
    // plus the ring gap. The pixel there must be within 80 of lime.
    EXPECT_TRUE(test::sameColour(test::pixelAt(header, static_cast<int>(text.left() - 4 - FocusRing::gap),
                                               static_cast<int>(text.center().y())),
                                 Palette::lime(), 80))
        << "the ring round the FILE MANAGER key";

    // Eight Tabs cover card 0's and card 1's four keys each. Each step checks that the column
    // reports an outline, saves a crop around the focused card, and samples the ring.
    for (int step = 0; step < 8; ++step) {
        k.key(Qt::Key_Tab);
        const auto outline = column.focusedOutline();
        ASSERT_TRUE(outline);
        const QImage image = onPlate(column);
        std::string name = k.focus();
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == ' ' || c == ':'; }, '-');
        // The crop is padded by 8 on each side so the ring drawn outside the card shows in the
        // artifact.
        const QRect card = column.cardRect(column.focusedIndex()).toAlignedRect().adjusted(-8, -8, 8, 8);
        test::saveArtifact(image.copy(card), "takes-focus-" + name);
        // The ring's line runs just left of the key's outline, through its middle.
        const QPointF onRing(outline->left() - FocusRing::gap, outline->center().y());
        EXPECT_TRUE(
            test::sameColour(test::pixelAt(image, static_cast<int>(onRing.x()), static_cast<int>(onRing.y())),
                             Palette::lime(), 90))
            << k.focus();
    }
    // Three Tabs cover row 0's keys. For rows the test checks that the ring's outer reach stays
    // inside the list's width rather than sampling its colour.
    for (int step = 0; step < 3; ++step) {
        k.key(Qt::Key_Tab);
        const QImage image = onPlate(*k.list);
        std::string name = k.focus();
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == ' ' || c == ':'; }, '-');
        test::saveArtifact(image, "takes-focus-" + name);
        const auto outline = k.list->focusedOutline();
        ASSERT_TRUE(outline);
        EXPECT_LE(outline->right() + FocusRing::reach, k.list->width())
            << "the ring is not cut off at the edge";
    }
    // Moving the focus outside both views must clear both outlines, so neither paints a ring.
    k.after->setFocus();
    test::settleEvents();
    EXPECT_EQ(column.focusedOutline(), std::nullopt) << "no ring once the focus has gone";
    EXPECT_EQ(k.list->focusedOutline(), std::nullopt);
}

} // namespace
} // namespace tolvane
