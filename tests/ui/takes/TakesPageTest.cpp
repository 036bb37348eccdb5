// The takes page and list on a model with a real takes library over a folder of generated takes:
// what a user does with them, driven through the widgets' own events.

#include "ui/takes/TakesPage.h"
#include "fixtures/TestEnvironment.h"
#include "model/adapters/SystemTakesLibrary.h"
#include "takes/SampleTakes.h"
#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakeMenu.h"
#include "ui/takes/TakesColumn.h"
#include "ui/takes/TakesList.h"
#include "ui/takes/TakesRig.h"
#include "ui/takes/TextKey.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::ModelRig;
using test::utc;

// Sends a left-button press and then a release at a point in the widget's coordinates, straight to
// the widget. sendEvent is synchronous, so the click's handler has already run when this returns
// and no event loop turn is needed. The global position is mapped from the widget, so handlers
// that read either coordinate see the same place.
void click(QWidget& widget, QPointF at) {
    const QPointF global = widget.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    // The release reports no buttons still held. The press above reports the left button held, as
    // Qt's mouse events expect.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

/** A folder of three generated takes, listed by the real library; players, exports and the desktop are fakes.
 */
struct FolderRig : test::BridgeRig {
    // The folder that the constructor writes the sample takes into and then points the model at.
    // The tests also build export destinations and expected paths from it.
    std::filesystem::path folder = test::freshFolder("Takes");
    std::vector<std::filesystem::path> files;

    // The builder replaces only the rig's takes service with SystemTakesLibrary, so the model
    // lists real files on disk. Every other service stays one of the rig's fakes.
    FolderRig()
        : BridgeRig([](ModelRig& rig) {
              auto services = rig.services();
              services.takes = std::make_shared<SystemTakesLibrary>(rig.preferences);
              return AppModel::make(std::move(services), rig.executor, rig.executor);
          }) {
        // The files are written before the model is given the folder. This way the model's first
        // listing already sees all three takes.
        files = SampleTakes::write(SampleTakes::standard(), folder, utc().zone);
        for (const auto& file : files)
            rig.players->files[file] = {60};
        model->setTakesFolder(folder);
    }

    /** Runs the background jobs and hands their results back, as the application's loop would. */
    void settle() {
        // Loops until one full pass runs nothing on either queue. A background job's result
        // delivered through the executor can queue more background work, and the reverse, so a
        // single pass could leave results undelivered. The final settleEvents then lets the views
        // repaint from those results.
        while (rig.background->runAll() > 0 || rig.executor.drain() > 0) {
        }
        test::settleEvents();
    }
};

TEST(TakesPage, ComingOnScreenListsTheFolderAndReadsOverviewsOffTheMainThread) {
    FolderRig f;
    TakesPage page(f.bridge, f.rig.desktop, utc());
    page.resize(640, 900);
    const auto before = f.model->takes().size();
    // The file is removed after the model's first listing, which gave `before` = 3, and before the
    // page shows. Only a listing made when the page comes on screen can find it gone and leave 2
    // takes.
    std::filesystem::remove(f.files[0]);
    page.show();
    test::settleEvents();
    EXPECT_EQ(f.model->takes().size(), before - 1) << "a take deleted meanwhile is gone";
    ASSERT_EQ(f.model->takes().size(), 2u);

    EXPECT_TRUE(f.model->overviews().empty()) << "nothing is read on the main thread";
    // The overview reads are queued on the fake background but not yet run. There are two jobs,
    // one for each card of the two remaining takes.
    EXPECT_EQ(f.rig.background->pending(), 2u) << "each card on screen asks for its overview";
    f.settle();
    EXPECT_EQ(f.model->overviews().size(), 2u);
    EXPECT_FALSE(f.model->overviews().begin()->second.peaks.empty());
    // Renders the page over the plate colour so the saved artifact shows it on its usual
    // background.
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::plate());
    page.render(&image);
    test::saveArtifact(image, "takes-page-sample-takes");

    // After hiding and showing the page again, no new reads may be queued, because the model
    // already holds both overviews.
    page.hide();
    page.show();
    test::settleEvents();
    EXPECT_EQ(f.rig.background->pending(), 0u) << "held overviews are not read again";
}

TEST(TakesPage, PlayFromTheShapeExportAndTrash) {
    FolderRig f;
    TakesPage page(f.bridge, f.rig.desktop, utc());
    page.resize(640, 900);
    page.show();
    f.settle();
    TakesColumn& column = *page.column();
    const Take first = f.model->takes()[0];
    const Take second = f.model->takes()[1];

    // The click's x is the middle of the shape's width. With the 60-second takes from the rig,
    // this should seek to 30 ± 0.1 seconds.
    const QRectF card = column.cardRect(0);
    const auto layout = TakeCardLayout::of(TakeCardState::of(*f.model, first, utc()), card.width());
    click(column, card.topLeft() +
                      QPointF(layout.shape.left() + layout.shape.width() * 0.5, layout.shape.center().y()));
    EXPECT_EQ(f.model->playing(), first);
    EXPECT_NEAR(f.model->playbackPosition(), 30, 0.1);

    // The export is chosen by its place in the menu: the second child of entry 6. Reordering
    // TakeMenu::build would shift these indices, and entry 8 below as well.
    const auto entries = TakeMenu::build(*f.model, second);
    const auto& flac = entries[6].children[1];
    TakeActions::perform(flac.action, second, *f.model, *f.rig.desktop);
    // The fake prompts answer the save dialog with a path in a Copies subfolder. From then until
    // the background job is settled, the take's url counts as exporting.
    ASSERT_TRUE(f.rig.prompts->answerSave(f.folder / "Copies" / "set.flac"));
    EXPECT_EQ(f.model->exporting().count(second.url), 1u);
    f.settle();
    EXPECT_TRUE(std::filesystem::exists(f.folder / "Copies" / "set.flac"));
    EXPECT_TRUE(f.model->exporting().empty());

    TakeActions::perform(entries[8].action, second, *f.model, *f.rig.desktop);
    f.settle();
    EXPECT_FALSE(std::filesystem::exists(second.url));
    EXPECT_EQ(f.model->takes().size(), 2u);
    // Only the first seven characters are compared, which is the count of takes. The rest of the
    // summary carries durations.
    EXPECT_EQ(page.summary()->text().left(7).toStdString(), "2 TAKES");
}

TEST(TakesPage, FileManagerKeyShowsTheNewestTakeOrTheFolder) {
    FolderRig f;
    TakesPage page(f.bridge, f.rig.desktop, utc());
    page.show();
    // While takes exist, the key reveals the newest take. Once every file is deleted and the model
    // reloads, the same key opens the folder instead.
    page.fileManagerKey()->click();
    ASSERT_EQ(f.rig.desktop->revealed.size(), 1u);
    EXPECT_EQ(f.rig.desktop->revealed[0], std::vector<std::filesystem::path>{f.model->newestTake()->url});

    for (const auto& file : f.files)
        std::filesystem::remove(file);
    f.model->reloadTakes();
    page.fileManagerKey()->click();
    EXPECT_EQ(f.rig.desktop->openedFolders, std::vector<std::filesystem::path>{f.folder});

    // With the fake desktop set to fail, the error only reaches the model after settle. rfind(...,
    // 0) == 0 checks that the message starts with that prefix.
    f.rig.desktop->failure = "nothing answered";
    page.fileManagerKey()->click();
    f.settle();
    ASSERT_TRUE(f.model->errorMessage());
    EXPECT_EQ(f.model->errorMessage()->rfind("No file manager is installed to open ", 0), 0u)
        << *f.model->errorMessage();
}

TEST(TakesPage, ClickingAKeyOfARecordingModelPlaysNothing) {
    FolderRig f;
    TakesPage page(f.bridge, f.rig.desktop, utc());
    page.resize(640, 900);
    page.show();
    f.settle();
    RecorderState state;
    // A recorder state with a pid set is used as a take that is recording. With it, neither the
    // play key nor the shape may start playback, and the model must report an error.
    state.pid = 7;
    f.model->setRecorder(state);
    TakesColumn& column = *page.column();
    const Take first = f.model->takes()[0];
    const auto layout =
        TakeCardLayout::of(TakeCardState::of(*f.model, first, utc()), column.cardRect(0).width());
    click(column, column.cardRect(0).topLeft() + layout.play.center());
    EXPECT_FALSE(f.model->playing());
    click(column, column.cardRect(0).topLeft() + layout.shape.center());
    EXPECT_FALSE(f.model->playing());
    EXPECT_TRUE(f.model->errorMessage()) << "the model says why";
}

TEST(TakesList, KeysPlayAndRevealTheirRowsTake) {
    FolderRig f;
    TakesList list(f.bridge, f.rig.desktop, utc());
    // The list is sized to its own size hint, so each row's rect and its layout are computed at
    // the list's real width.
    list.resize(340, list.sizeHint().height());
    list.show();
    test::settleEvents();
    const Take second = f.model->takes()[1];
    const auto row = TakesListRow::of(*f.model, second, utc());
    const auto layout = TakesListRowLayout::of(row, list.width());
    click(list, list.rowRect(1).topLeft() + layout.play.center());
    EXPECT_EQ(f.model->playing(), second);
    click(list, list.rowRect(1).topLeft() + layout.showInFileManager.center());
    ASSERT_EQ(f.rig.desktop->revealed.size(), 1u);
    EXPECT_EQ(f.rig.desktop->revealed[0], std::vector<std::filesystem::path>{second.url});

    // The failure message must start with the row's take file name, not the folder. This separates
    // the list's reveal path from the page's.
    f.rig.desktop->failure = "nothing answered";
    click(list, list.rowRect(1).topLeft() + layout.showInFileManager.center());
    f.settle();
    ASSERT_TRUE(f.model->errorMessage());
    EXPECT_EQ(f.model->errorMessage()->rfind(
                  "No file manager is installed to show " + second.url.filename().string(), 0),
              0u)
        << *f.model->errorMessage();
}

} // namespace
} // namespace tolvane
