/*
 * Turns preflight findings into the rows PreflightList shows and checks both the plain row data
 * and the rendered widget. findings() runs the real Preflight checks for a connected mixer at a
 * given peak, sample rate and free space, so the findings under test come from the checks
 * themselves. PreflightRows::of reduces findings to one ready row when all pass, to one row for
 * each problem otherwise, and to a listening line when there are none. The PreflightList tests
 * then read the widget's labels and pixels for each of these states.
 */
#include "ui/preflight/PreflightList.h"
#include "ui/preflight/PreflightRows.h"

#include "recorder/Preflight.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QLabel>

#include <algorithm>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

/** A connected mixer with plenty of room on the disk, heard at `peakDB`. */
std::vector<PreflightFinding> findings(std::optional<float> peakDB, double rate = 48000,
                                       std::int64_t freeBytes = 500'000'000'000) {
    // At 288000 bytes per second, the default 500,000,000,000 free bytes last about 482 hours, so
    // the disk check passes.
    return Preflight::run({.sourceName = "DJM-450",
                           .sourcePresent = true,
                           .sampleRate = rate,
                           .peakDB = peakDB,
                           .freeBytes = freeBytes,
                           .bytesPerSecond = 288000});
}

std::vector<PreflightFinding> okFindings() {
    return findings(-9.f);
}

TEST(PreflightRows, AllOkIsOneReadyLineNamingTheChecksAfterTheSource) {
    const auto all = okFindings();
    ASSERT_GE(all.size(), 3u);
    for (const auto& finding : all)
        ASSERT_EQ(finding.severity, PreflightFinding::Severity::ok) << finding.title;
    QStringList passed;
    // Index 0 is the source finding; the ready line names every finding after it.
    for (std::size_t i = 1; i < all.size(); ++i)
        passed << QString::fromStdString(all[i].title);
    const PreflightRows shown = PreflightRows::of(all);
    EXPECT_FALSE(shown.listening);
    ASSERT_EQ(shown.rows.size(), 1u);
    EXPECT_EQ(shown.rows[0],
              (PreflightRow{Symbol::checkmark, Palette::lime(), "Ready. " + passed.join(", "), {}}));

    const PreflightRows sourceAlone = PreflightRows::of({all.front()});
    ASSERT_EQ(sourceAlone.rows.size(), 1u);
    // A source alone leaves nothing to join after "Ready. ", so the space stays.
    EXPECT_EQ(sourceAlone.rows[0].title, "Ready. ") << "with its trailing space";
}

TEST(PreflightRows, ListsOnlyTheProblemsInOrderWithTheirSeverities) {
    // Too loud (a blocker) on a take that would fill the disk within hours (a warning).
    const auto mixed = findings(0.f, 48000, 288000LL * 3600 * 2);
    // Returns the first finding of the given severity.
    const auto severe = [&](PreflightFinding::Severity severity) {
        return *std::find_if(mixed.begin(), mixed.end(),
                             [&](const auto& each) { return each.severity == severity; });
    };
    const PreflightFinding blocker = severe(PreflightFinding::Severity::blocker);
    const PreflightFinding warning = severe(PreflightFinding::Severity::warning);
    ASSERT_EQ(blocker.check, PreflightFinding::Check::level);
    ASSERT_EQ(warning.check, PreflightFinding::Check::disk);
    const PreflightRows shown = PreflightRows::of(mixed);
    // The blocker's row comes before the warning's, and the ok findings produce no rows.
    ASSERT_EQ(shown.rows.size(), 2u) << "the ok findings are not listed";
    EXPECT_EQ(shown.rows[0],
              (PreflightRow{Symbol::xmark, Palette::red(), QString::fromStdString(blocker.title),
                            QString::fromStdString(blocker.advice)}));
    EXPECT_EQ(shown.rows[1],
              (PreflightRow{Symbol::exclamationmark, Palette::amber(), QString::fromStdString(warning.title),
                            QString::fromStdString(warning.advice)}));
    EXPECT_FALSE(shown.listening);
}

TEST(PreflightRows, NoFindingsReadsAsListening) {
    const PreflightRows shown = PreflightRows::of({});
    EXPECT_EQ(shown.listening, QString::fromUtf8("Listening for your mix\u2026"));
    EXPECT_TRUE(shown.rows.empty());
}

QStringList labelsOf(const PreflightList& list) {
    QStringList texts;
    for (const QLabel* label : list.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST(PreflightList, ShowsAdviceOnlyWhereThereIsSome) {
    PreflightList list;
    // With no findings, the list shows only the listening line.
    EXPECT_EQ(labelsOf(list), QStringList{QString::fromUtf8("Listening for your mix\u2026")});
    test::saveArtifact(test::renderWidget(list, QSize(300, 40)), "preflight-listening");

    list.setFindings(okFindings());
    EXPECT_EQ(labelsOf(list).size(), 1) << "the ready row has no advice line";
    test::saveArtifact(test::renderWidget(list, QSize(300, 40)), "preflight-ready");

    const auto problems = findings(0.f, 48000, 288000LL * 3600 * 2);
    list.setFindings(problems);
    QStringList expected;
    // The problem rows in order, each title followed by its advice when there is any.
    for (const auto& finding : problems)
        if (finding.severity != PreflightFinding::Severity::ok) {
            expected << QString::fromStdString(finding.title);
            if (!finding.advice.empty())
                expected << QString::fromStdString(finding.advice);
        }
    EXPECT_EQ(labelsOf(list), expected);
    const QImage image = test::renderWidget(list, QSize(300, 200));
    test::saveArtifact(image, "preflight-problems");
    // The blocker's red cross comes first, in the symbol column.
    bool red = false;
    // Searches the top-left 14×20 pixels for red within a tolerance of 40, where the first row's
    // symbol is drawn.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 14; ++x)
            red = red || test::sameColour(test::pixelAt(image, x, y), Palette::red(), 40);
    EXPECT_TRUE(red);

    list.setFindings(Preflight::noSource({"DJM-450", "Scarlett 2i2"}));
    test::saveArtifact(test::renderWidget(list, QSize(300, 120)), "preflight-no-source");
    // With no source found, the first row is a blocker's cross.
    EXPECT_EQ(list.rows().rows.front().symbol, Symbol::xmark);
}

} // namespace
} // namespace tolvane
