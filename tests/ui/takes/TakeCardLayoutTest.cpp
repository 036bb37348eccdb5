/*
 * Checks how a take card lays out and draws its header and footer texts, bars and symbols at
 * several widths and states. Each state is built with TakeCardState::of, laid out for a width with
 * TakeCardLayout::of, and drawn with TakeCardDrawing::draw. The draw list is then searched for
 * what lies in the band above the set shape and the band below it. In each band no two marks may
 * share a horizontal stretch, and texts must be drawn whole where room allows and cut with an
 * ellipsis where it does not.
 */
#include "ui/takes/TakeCardDrawing.h"

#include "ui/fixtures/DrawListItems.h"
#include "ui/takes/TakesRig.h"
#include "ui/takes/TextMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tolvane {
namespace {

using test::arrangedTake;
using test::ModelRig;
using test::overviewWith;

/** Where something drawn on a card lies, by what it is. */
struct Mark {
    // The drawn text itself, or the word progress or symbol for non-text marks.
    QString what;
    QRectF rect;
};

/** Everything the card draws in the band of rows from `top` to `bottom`: texts as wide as they are drawn,
 * bars and symbols. */
std::vector<Mark> marksIn(const KeyedPicture& picture, double top, double bottom) {
    // A trailing-anchored text's point is its right end, so its left edge is the point minus the
    // measured width. Texts are kept as thin strips, since only their horizontal extent is
    // compared.
    std::vector<Mark> marks;
    for (const auto& text : test::itemsOf<DrawList::Text>(picture.list)) {
        if (text.at.y() < top || text.at.y() > bottom)
            continue;
        const double width = TextMeasure::width(text.text, text.font);
        const double left = text.anchor == TextAnchor::trailing ? text.at.x() - width : text.at.x();
        marks.push_back({text.text, QRectF(left, text.at.y() - 1, width, 2)});
    }
    // Boxes 100 wide or more are left out, so wide boxes are not counted as bars. Only narrower
    // boxes lying wholly inside the band count, as progress.
    for (const auto& box : test::itemsOf<DrawList::Box>(picture.list))
        if (box.rect.top() >= top && box.rect.bottom() <= bottom && box.rect.width() < 100)
            marks.push_back({QStringLiteral("progress"), box.rect});
    for (const auto& symbol : picture.symbols)
        if (symbol.box.top() >= top && symbol.box.bottom() <= bottom)
            marks.push_back({QStringLiteral("symbol"), symbol.box});
    return marks;
}

/** Whether two marks share any horizontal stretch; a bar's done part lies on its own track. */
bool overlap(const Mark& a, const Mark& b) {
    // The done part of a progress bar lies on its own track, so two progress boxes never count as
    // overlapping.
    if (a.what == QStringLiteral("progress") && b.what == QStringLiteral("progress"))
        return false;
    // Only horizontal extents are compared, so every mark in a band is treated as if it sat on one
    // row.
    return a.rect.left() < b.rect.right() && b.rect.left() < a.rect.right();
}

TEST(TakeCardLayout, NothingOverlapsInTheHeaderOrTheFooterAtAnyWidth) {
    const struct {
        const char* name;
        std::function<void(AppModel&, const Take&)> arrange;
    } states[] = {
        {"clipped in 3 places and exporting",
         [](AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith({80, 81, 402}, 57)}});
             model.setExporting({{take.url, 0.6}});
         }},
        {"posted, clipped and exporting",
         [](AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith({80, 81, 402}, 57)}});
             model.setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
             model.setExporting({{take.url, 0.6}});
         }},
        {"posted and exporting",
         [](AppModel& model, const Take& take) {
             model.setOverviews({{take.url, overviewWith()}});
             model.setMixcloudPages({{"mix-1.caf", "https://www.mixcloud.com/kay/mix-1/"}});
             model.setExporting({{take.url, 0.6}});
         }},
        {"playing a long take",
         [](AppModel& model, const Take& take) {
             model.play(take);
             model.seek(0.5);
         }},
    };
    for (const auto& s : states)
        for (const double width : {596.0, 377.0, 300.0}) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(width));
            ModelRig rig;
            const auto model = rig.make();
            // A length one second short of four hours gives the widest clock text a take can have.
            const Take take = arrangedTake(rig, "/m/mix-1.caf", "2026-09-23T20:35:41Z", 4 * 3600 - 1);
            s.arrange(*model, take);
            // The German locale gives longer weekday and month texts than English, which is the
            // harder case to fit.
            const DateStyle german{TimeZone::utc(), DateLocale::named("de_DE")};
            const auto state = TakeCardState::of(*model, take, german);
            const auto layout = TakeCardLayout::of(state, width);
            const auto picture = TakeCardDrawing::draw(state, layout);
            // The header runs from the card's top to the shape's top. The footer runs from the
            // shape's bottom to the fixed card height.
            for (const auto& [top, bottom] : {std::pair{0.0, layout.shape.top()},
                                              std::pair{layout.shape.bottom(), TakeCardLayout::height}}) {
                const auto marks = marksIn(picture, top, bottom);
                for (std::size_t a = 0; a < marks.size(); ++a)
                    for (std::size_t b = a + 1; b < marks.size(); ++b)
                        EXPECT_FALSE(overlap(marks[a], marks[b]))
                            << marks[a].what.toStdString() << " and " << marks[b].what.toStdString();
            }
            // The clip reading and the Mixcloud link must also end inside the right padding, even
            // at 300 wide.
            for (const QRectF& part : {layout.clipReading, layout.mixcloudLink})
                EXPECT_LE(part.right(), width - TakeCardLayout::padding);
        }
}

TEST(TakeCardLayout, TextsAreWholeWhereTheyFitAndCutWhereTheyDoNot) {
    ModelRig rig;
    const auto model = rig.make();
    const Take take = arrangedTake(rig, "/m/mix-1.caf");
    model->setOverviews({{take.url, overviewWith({80, 81, 402}, 57)}});
    const auto state = TakeCardState::of(*model, take, test::utc());
    const auto texts = [&](double width) {
        std::vector<QString> found;
        for (const auto& text : test::itemsOf<DrawList::Text>(
                 TakeCardDrawing::draw(state, TakeCardLayout::of(state, width)).list))
            found.push_back(text.text);
        return found;
    };
    const auto shows = [](const std::vector<QString>& all, const QString& text) {
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    // While nothing exports, 377 is wide enough for the whole reading.
    EXPECT_TRUE(shows(texts(377), QStringLiteral("CLIPPED IN 3 PLACES")))
        << "nothing exports: the reading fits";
    // Once the take exports, its progress takes space in the same band, so the reading has less
    // room at the same width.
    model->setExporting({{take.url, 0.6}});
    const auto exporting = TakeCardState::of(*model, take, test::utc());
    const auto cut = [&](double width) {
        for (const auto& text : test::itemsOf<DrawList::Text>(
                 TakeCardDrawing::draw(exporting, TakeCardLayout::of(exporting, width)).list))
            if (text.text.startsWith(QStringLiteral("CLIPPED")))
                return text.text;
        return QString();
    };
    EXPECT_EQ(cut(596), QStringLiteral("CLIPPED IN 3 PLACES"));
    // U+2026 is the single ellipsis character ending a cut text.
    EXPECT_TRUE(cut(377).endsWith(QChar(0x2026))) << cut(377).toStdString();
    // Cutting must drop any trailing space before adding the ellipsis, at each of these narrowing
    // widths.
    for (const double width : {377.0, 360.0, 340.0, 320.0})
        EXPECT_FALSE(cut(width).contains(QString::fromUtf8(" …")))
            << "no gap before the ellipsis at " << width;
}

} // namespace
} // namespace tolvane
