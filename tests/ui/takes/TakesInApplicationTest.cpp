// The takes page in the application put together with its running services, on the simulated
// machine: a folder of generated takes, the real player on a private sound server, the real
// exporter and the desktop's trash under the test's own home. A user opens the page from the main
// window, plays a take, moves it on its shape, exports a copy of another and trashes a third.

#include "fixtures/FfmpegReader.h"
#include "fixtures/PulseTestServer.h"
#include "fixtures/RecordingProgram.h"
#include "fixtures/SimulatedMachine.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/FakePrompts.h"
#include "model/adapters/RunningServices.h"
#include "platform/desktop/FileUri.h"
#include "platform/files/XdgFolders.h"
#include "takes/ExportFormat.h"
#include "takes/SampleTakes.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/fixtures/Pointer.h"
#include "ui/fixtures/WhileRunning.h"
#include "ui/platform/QtExecutor.h"
#include "ui/shell/ApplicationShell.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakesColumn.h"
#include "ui/takes/TakesPage.h"
#include "ui/window/MainHeader.h"
#include "ui/window/MainWindow.h"
#include "ui/window/ModeKey.h"

#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane {
namespace {

using test::whileRunning;

/**
    Three sets of a quarter of an hour or so, newest first, the middle one clipped in three places:
    at the sample takes' 1000 frames a second a few megabytes each, yet shaped like a set.
*/
const std::vector<SampleTakes::Plan> plans{
    {{2026, 9, 25, 22, 10, 4}, 1500, 0, 11},
    {{2026, 9, 23, 20, 35, 41}, 1140, 3, 23},
    {{2026, 9, 19, 21, 5, 17}, 780, 0, 37},
};

/** The main window's takes page, reached as a user does: with the header's TAKES key. */
TakesPage* openTakesPage(MainWindow& window) {
    for (ModeKey* key : window.header()->keys())
        if (key->face().press == ModeKeyFace::Press::takes)
            test::click(*key);
    TakesPage* page = nullptr;
    // The page has no meta-object of its own, so findChild() would take any widget for it.
    whileRunning([&] {
        for (QWidget* child : window.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<TakesPage*>(child); found && found->isVisible())
                page = found;
        return page != nullptr;
    });
    return page;
}

/** Where the take's card in the column has `part`, as the card lays itself out now. */
struct Card {
    TakesColumn& column;
    const AppModel& model;
    int index;

    TakeCardLayout layout() const {
        const Take& take = model.takes()[static_cast<std::size_t>(index)];
        return TakeCardLayout::of(TakeCardState::of(model, take, TimeZone::current()),
                                  column.cardRect(index).width());
    }
    QPoint at(QPointF inCard) const { return (column.cardRect(index).topLeft() + inCard).toPoint(); }
    /** On the middle line of the set shape, `fraction` of the way along. */
    QPoint onShape(double fraction) const {
        const QRectF shape = layout().shape;
        return at({shape.left() + shape.width() * fraction, shape.center().y()});
    }
    void click(const QRectF& part) const { test::click(column, at(part.center())); }
};

/** The take menu the column shows, once it is open. */
QMenu* openMenu(QWidget& column) {
    QMenu* shown = nullptr;
    whileRunning([&] {
        for (QMenu* menu : column.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            if (menu->isVisible())
                shown = menu;
        return shown != nullptr;
    });
    return shown;
}

/** Clicks the menu's entry titled `title`, as a pointer does. */
void choose(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (action->text() == title) {
            test::click(menu, menu.actionGeometry(action).center());
            return;
        }
    ADD_FAILURE() << "no entry " << title.toStdString();
}

QImage renderOf(MainWindow& window, const std::string& name) {
    const QImage image = test::renderWidget(window, window.size());
    test::saveArtifact(image, name);
    return image;
}

TEST(TakesInApplication, PlaysMovesExportsAndTrashesGeneratedTakes) {
    PULSE_TEST_SERVER_OR_SKIP(server);
    if (!test::FfmpegReader::installed())
        GTEST_SKIP() << "ffmpeg is not installed: this test reads the exported copy with it";
    test::useScenario(test::quietControllerScenario());
    // No session bus here, so showing the exported copy falls back to opening its folder.
    test::RecordingProgram xdgOpen{"xdg-open", test::RecordingProgram::Placement::firstOnPath};
    const auto folder = test::freshFolder("Takes");
    const auto files = SampleTakes::write(plans, folder, TimeZone::current());

    QtExecutor executor;
    auto prompts = std::make_shared<test::FakePrompts>();
    ApplicationShell shell(executor, SystemClock::shared(),
                           RunningServices::make(executor, SystemClock::shared(), prompts));
    AppModel& model = shell.model();
    model.setDidSetup(true);
    model.setTakesFolder(folder);
    auto* window = dynamic_cast<MainWindow*>(shell.windows().open("main"));
    ASSERT_NE(window, nullptr);
    shell.launchCheck();

    TakesPage* page = openTakesPage(*window);
    ASSERT_NE(page, nullptr);
    TakesColumn& column = *page->column();
    ASSERT_TRUE(whileRunning([&] { return model.overviews().size() == files.size(); }))
        << "each card on screen reads its overview";
    ASSERT_EQ(model.takes().size(), files.size());
    EXPECT_EQ(page->summary()->text().left(7), "3 TAKES");
    const Take played = model.takes()[0];
    const Take exported = model.takes()[1];
    const Take trashed = model.takes()[2];
    EXPECT_EQ(played.url, files[0]);
    EXPECT_EQ(model.overviews().at(exported.url).clips.size(), 3u);
    renderOf(*window, "takes-in-app-listed");

    const Card first{column, model, 0};
    first.click(first.layout().play);
    ASSERT_TRUE(whileRunning([&] { return model.playing() && model.playbackPosition() > 0.2; }))
        << model.errorMessage().value_or("the take never played");
    EXPECT_EQ(model.playing()->url, played.url);
    EXPECT_FALSE(model.playbackPaused());
    EXPECT_EQ(server.streamsPlaying(), 1) << "the sound server plays it";
    ASSERT_LT(model.playbackPosition(), 0.5 * played.seconds);

    const QPoint clicked = first.onShape(0.6);
    test::click(column, clicked);
    const double moved = model.playbackPosition();
    const QRectF shape = first.layout().shape.translated(column.cardRect(0).topLeft());
    EXPECT_NEAR(moved, (clicked.x() - shape.left()) / shape.width() * played.seconds, 0.5)
        << "playback moves to the clicked place";
    EXPECT_TRUE(whileRunning([&] { return model.playbackPosition() > moved + 0.3; }))
        << "playback goes on from there";
    EXPECT_EQ(model.playing()->url, played.url);
    const QImage playing = renderOf(*window, "takes-in-app-playing");
    const QPoint playedPart = column.mapTo(window, first.onShape(0.3));
    const QPoint aheadPart = column.mapTo(window, first.onShape(0.9));
    EXPECT_TRUE(test::sameColour(test::pixelAt(playing, playedPart.x(), playedPart.y()), Palette::lime(), 24))
        << "the card shows the part played in lime";
    EXPECT_TRUE(test::sameColour(test::pixelAt(playing, aheadPart.x(), aheadPart.y()), Palette::grey(), 24));

    const Card second{column, model, 1};
    second.click(second.layout().menu);
    QMenu* menu = openMenu(column);
    ASSERT_NE(menu, nullptr);
    test::saveArtifact(test::renderWidget(*menu, menu->sizeHint()), "takes-in-app-menu");
    choose(*menu, "Export As");
    QMenu* formats = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu())
            formats = action->menu();
    ASSERT_NE(formats, nullptr);
    ASSERT_TRUE(whileRunning([&] { return formats->isVisible(); }));
    choose(*formats, QString::fromStdString(std::string(label(ExportFormat::flac)) + "…"));
    ASSERT_EQ(prompts->savePanels.size(), 1u);
    EXPECT_EQ(prompts->savePanels[0].directory, folder / "Copies");
    const auto copy = folder / "Copies" / prompts->savePanels[0].proposedName;
    ASSERT_TRUE(prompts->answerSave(copy));
    ASSERT_TRUE(whileRunning([&] { return model.exporting().empty(); }));
    EXPECT_FALSE(model.errorMessage()) << *model.errorMessage();
    const auto facts = test::FfmpegReader::probe(copy);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codec, "flac");
    EXPECT_EQ(facts->sampleRate, static_cast<int>(SampleTakes::rate));
    EXPECT_EQ(facts->channels, 2);
    EXPECT_TRUE(test::FfmpegReader::decodeIntegers(copy) == test::FfmpegReader::decodeIntegers(exported.url))
        << "the copy holds the whole take, sample for sample";
    EXPECT_EQ(xdgOpen.starts(),
              (std::vector<std::vector<std::string>>{
                  {xdgOpen.path().string(), FileUri::of(std::filesystem::absolute(folder / "Copies"))}}))
        << "the copy is shown in its folder";

    const Card third{column, model, 2};
    third.click(third.layout().menu);
    menu = openMenu(column);
    ASSERT_NE(menu, nullptr);
    choose(*menu, "Move to Trash");
    ASSERT_TRUE(whileRunning([&] { return page->summary()->text().startsWith("2 TAKES"); }));
    const auto trash = XdgFolders::dataHome() / "Trash";
    const auto name = trashed.url.filename();
    EXPECT_FALSE(std::filesystem::exists(trashed.url));
    EXPECT_TRUE(std::filesystem::exists(trash / "files" / name));
    EXPECT_TRUE(std::filesystem::exists(trash / "info" / (name.string() + ".trashinfo")));
    EXPECT_TRUE(std::none_of(model.takes().begin(), model.takes().end(),
                             [&](const Take& take) { return take.url == trashed.url; }));
    EXPECT_EQ(column.cardAt(column.cardRect(2).center()), -1) << "its card is gone";
    EXPECT_EQ(model.playing()->url, played.url) << "the take on the deck plays on";
    renderOf(*window, "takes-in-app-trashed");
    EXPECT_FALSE(model.errorMessage()) << *model.errorMessage();
}

} // namespace
} // namespace tolvane
