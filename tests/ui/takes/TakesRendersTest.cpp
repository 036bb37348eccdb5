// Renders of the takes views in each state, saved under artifacts/ui/ for a person to look at, with
// a few pixel probes that the painter puts the draw lists where they belong.

#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"
#include "ui/takes/TakeCardDrawing.h"
#include "ui/takes/TakeMenuView.h"
#include "ui/takes/TakesList.h"
#include "ui/takes/TakesPage.h"
#include "ui/takes/TakesRig.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

namespace tolvane {
namespace {

using test::arrangedTake;
using test::ModelRig;
using test::overviewWith;
using test::pixelAt;
using test::sameColour;
using test::utc;

/** A card's width in the main window at its default size. */
constexpr int cardWidth = 377;

// Lays the card out at the default width and paints it over a plate-filled band. The border probe
// in the test below compares against that plate colour.
QImage renderCard(const TakeCardState& state) {
    const auto layout = TakeCardLayout::of(state, cardWidth);
    return test::renderPainting(QSize(cardWidth, static_cast<int>(TakeCardLayout::height)),
                                [&](QPainter& painter) {
                                    painter.fillRect(QRect(0, 0, cardWidth, 156), Palette::plate());
                                    TakeCardDrawing::draw(state, layout).paint(painter);
                                });
}

// A table of named arrangements. Each entry sets up one visible state of the same take on a fresh
// model before that state is read and drawn. "reading" does nothing, so no overview is held.
TEST(TakesRenders, CardInEachState) {
    const struct {
        const char* name;
        std::function<void(ModelRig&, AppModel&, const Take&)> arrange;
    } states[] = {
        {"reading", [](ModelRig&, AppModel&, const Take&) {}},
        {"clean",
         [](ModelRig&, AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith()}});
         }},
        {"recording",
         [](ModelRig&, AppModel& model, const Take& take) {
             // overviewWith marks slices 80, 81 and 402 of its 600 as clipped, with 57 clipped
             // samples. This gives the card a clip to show alongside the recording state.
             model.setOverviews({{take.url, overviewWith({80, 81, 402}, 57)}});
             RecorderState state;
             state.pid = 7;
             model.setRecorder(state);
         }},
        {"playing",
         [](ModelRig&, AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith({402}, 3)}});
             model.play(take);
             model.seek(0.4);
         }},
        {"paused",
         [](ModelRig&, AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith()}});
             model.play(take);
             model.seek(0.7);
             model.togglePause();
         }},
        {"exporting",
         [](ModelRig&, AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith()}});
             model.setExporting({{take.url, 0.6}});
         }},
        {"exporting-clipped",
         [](ModelRig&, AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith({80, 81, 402}, 57)}});
             model.setExporting({{take.url, 0.6}});
         }},
        {"posted",
         [](ModelRig&, AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith({30}, 1)}});
             // Mixcloud pages are keyed by file name. "mix-1.caf" matches the filename of the path
             // passed to arrangedTake below.
             model.setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
         }},
        {"posted-exporting",
         [](ModelRig&, AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith({30}, 1)}});
             model.setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
             model.setExporting({{take.url, 0.35}});
         }},
        {"sample",
         [](ModelRig&, AppModel& model, const Take& take) {
             model.setIsSample(true);
             model.setOverviews({{take.url, overviewWith()}});
         }},
    };
    // Every state gets its own ModelRig and model, so playback, exports or a recorder from one
    // arrangement cannot carry over into the next.
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        ModelRig rig;
        const auto model = rig.make();
        const Take take = arrangedTake(rig, "/m/mix-1.caf");
        s.arrange(rig, *model, take);
        const auto state = TakeCardState::of(*model, take, utc());
        const QImage image = renderCard(state);
        test::saveArtifact(image, std::string("takes-card-") + s.name);

        const auto layout = TakeCardLayout::of(state, cardWidth);
        // The border runs through the card's outermost pixels on the middle of its left side.
        const QColor border = pixelAt(image, 0, 78);
        EXPECT_FALSE(sameColour(border, Palette::plate(), 4)) << "a border is drawn";
        // The playhead probe runs only for states that have a played fraction. Reading, recording
        // and exporting skip it.
        if (state.played) {
            // Above the bars only the playhead lights the card: at least half of the pixel it covers most.
            const double left = layout.shape.left() + layout.shape.width() * *state.played - 0.5;
            const QColor lit =
                pixelAt(image, static_cast<int>(left + 0.5), static_cast<int>(layout.shape.top()) + 1);
            EXPECT_GT(lit.lightness(), Palette::chalk().lightness() / 2)
                << "the playhead crosses the whole shape";
        }
    }
}

/** A model whose takes folder lists `count` takes a day apart, each with its overview held. */
std::shared_ptr<AppModel> modelWithTakes(ModelRig& rig, int count) {
    // Take i is dated day 19 - i at minute 4 + i and lasts 1954 + 600·i seconds. With 4 takes that
    // is 1954 + 2554 + 3154 + 3754 = 11416 s, which is the "3 HR, 10 MIN" the page test expects.
    auto model = rig.make();
    std::vector<Take> takes;
    std::map<std::filesystem::path, TakeOverview> overviews;
    for (int i = 0; i < count; ++i) {
        char date[64];
        std::snprintf(date, sizeof date, "2026-09-%02dT21:%02d:00Z", 19 - i, 4 + i);
        auto take = arrangedTake(rig, "/m/mix-" + std::to_string(i + 1) + ".caf", date, 1954 + 600.0 * i);
        // Only the second take gets clipped slices (120, 121, 350). Every overview carries 40
        // clipped samples.
        overviews[take.url] =
            overviewWith(i == 1 ? std::vector<std::int64_t>{120, 121, 350} : std::vector<std::int64_t>{}, 40);
        takes.push_back(take);
    }
    // The takes are planted in the fake library under the model's own folder and then reloaded.
    // The overviews are set after the reload, so they apply to the takes that are now listed.
    rig.takes->folders[model->takesFolder()] = takes;
    model->reloadTakes();
    model->setOverviews(overviews);
    return model;
}

// Shows the widget and lets queued layouts and paints run before rendering. Rendering with only
// DrawChildren skips the widget's window background, so the plate fill shows where the view paints
// nothing. The widget is hidden again before returning.
QImage renderOnPlate(QWidget& widget, QSize size) {
    widget.resize(size);
    widget.show();
    test::settleEvents();
    // Shown alone, the view is its window's first stop for the focus; these renders are of it unfocused.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::plate());
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    widget.hide();
    return image;
}

// Takes[1] plays from 0.3 and takes[2] exports at 0.35, so a single render shows playing,
// exporting and idle cards side by side.
TEST(TakesRenders, PageWithTakesAndEmpty) {
    test::BridgeRig f([](ModelRig& rig) { return modelWithTakes(rig, 4); });
    const auto& model = f.model;
    model->play(model->takes()[1]);
    model->seek(0.3);
    model->setExporting({{model->takes()[2].url, 0.35}});
    TakesPage page(f.bridge, f.rig.desktop, utc());
    const QImage image = renderOnPlate(page, QSize(640, 560));
    test::saveArtifact(image, "takes-page");
    EXPECT_EQ(page.summary()->text().toStdString(), "4 TAKES, 3 HR, 10 MIN");
    // isVisibleTo is used because renderOnPlate hides the page. It asks whether the child would
    // show with the page on screen, which plain isVisible cannot.
    EXPECT_TRUE(page.scrollArea()->isVisibleTo(&page));
    EXPECT_FALSE(page.emptyState()->isVisibleTo(&page));

    // A default BridgeRig's model lists no takes. It must read "0 TAKES, 0 MIN" and swap the
    // scroll area for the empty state.
    test::BridgeRig none;
    TakesPage empty(none.bridge, none.rig.desktop, utc());
    test::saveArtifact(renderOnPlate(empty, QSize(640, 240)), "takes-page-empty");
    EXPECT_EQ(empty.summary()->text().toStdString(), "0 TAKES, 0 MIN");
    EXPECT_TRUE(empty.emptyState()->isVisibleTo(&empty));
    EXPECT_FALSE(empty.scrollArea()->isVisibleTo(&empty));
}

TEST(TakesRenders, ListWithTakesAndEmpty) {
    test::BridgeRig f([](ModelRig& rig) { return modelWithTakes(rig, 3); });
    const auto& model = f.model;
    model->play(model->takes()[0]);
    model->setExporting({{model->takes()[2].url, 0.5}});
    TakesList list(f.bridge, f.rig.desktop, utc());
    const QImage image = renderOnPlate(list, QSize(340, list.sizeHint().height()));
    test::saveArtifact(image, "takes-list");
    // For three takes the hint is 3 * 36 + 2 * 10 = 128 pixels, with no extra height.
    EXPECT_EQ(list.sizeHint().height(), 3 * 36 + 2 * 10);

    test::BridgeRig none;
    TakesList empty(none.bridge, none.rig.desktop, utc());
    test::saveArtifact(renderOnPlate(empty, QSize(340, 30)), "takes-list-empty");
}

/** How many pixels of `rect` in `image` are close to `colour`. */
int pixelsLike(const QImage& image, const QRect& rect, const QColor& colour) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += sameColour(pixelAt(image, x, y), colour, 40) ? 1 : 0;
    return count;
}

TEST(TakesRenders, TheTakeMenuDrawsMoveToTrashInRed) {
    ModelRig rig;
    const auto model = rig.make();
    const Take take = arrangedTake(rig, "/m/mix-1.caf");
    QMenu menu;
    // The menu is filled with a no-op handler, since only its drawing is checked.
    TakeMenuView::fill(menu, TakeMenu::build(*model, take), [](const TakeAction&) {});
    const QImage image = test::renderWidget(menu, menu.sizeHint());
    test::saveArtifact(image, "takes-menu");
    // Finds an entry's geometry by its text. A missing entry records a failure and yields an empty
    // rect, which counts no pixels.
    const auto rectOf = [&](const QString& title) {
        for (QAction* action : menu.actions())
            if (action->text() == title)
                return menu.actionGeometry(action);
        ADD_FAILURE() << "no entry " << title.toStdString();
        return QRect();
    };
    // More than 20 near-red pixels must be in the trash row, and none in the default-player row.
    // The second check shows the red belongs to that one entry, not the whole menu.
    EXPECT_GT(pixelsLike(image, rectOf(QStringLiteral("Move to Trash")), Palette::red()), 20);
    EXPECT_EQ(pixelsLike(image, rectOf(QStringLiteral("Open in the Default Player")), Palette::red()), 0);
    EXPECT_NE(rectOf(QString::fromUtf8("Share…")), QRect());

    // Making the trash entry active renders its highlighted look for the second artifact.
    for (QAction* action : menu.actions())
        if (action->text() == QStringLiteral("Move to Trash"))
            menu.setActiveAction(action);
    test::saveArtifact(test::renderWidget(menu, menu.sizeHint()), "takes-menu-trash-chosen");
}

} // namespace
} // namespace tolvane
