/*
 * Checks how a status message is broken for a fixed width: at most two lines, each no wider than
 * the width, the second ending in an ellipsis when the text is cut. StatusText::lines is tried on
 * its own with the callout font at 240 pixels. StatusWindow then builds the simple window with a
 * status text of the form "<drive> is not connected", made by marking the drive at "/" unplugged
 * and running the preflight, and reads the StatusLabel that the controls row holds. A last case
 * squeezes a bare StatusLabel below the height of two lines.
 */
#include "ui/window/StatusText.h"

#include "ui/fixtures/Offscreen.h"
#include "ui/style/Fonts.h"
#include "ui/style/TextStyles.h"
#include "ui/window/MainWindow.h"
#include "ui/window/StatusLabel.h"
#include "ui/window/WindowRig.h"
#include "ui/window/WindowSize.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::WindowRig;

// U+2026, the one-character horizontal ellipsis.
const QChar ellipsis(0x2026);

TEST(StatusText, WrapsOntoTwoLinesAtMostTheSecondEndingInAnEllipsisWhenCut) {
    const QFont font = Fonts::font(TextStyles::callout);
    const QFontMetrics metrics(font);
    constexpr int width = 240;
    // lines is the expected count of lines and cut whether the last one ends in the ellipsis; the
    // empty text gives no lines at all.
    const struct {
        const char* text;
        int lines;
        bool cut;
    } cases[] = {
        {"", 0, false},
        {"Ready. Level good", 1, false},
        {"Play a track. If one is playing, the mix is not reaching the DJM-450.", 2, false},
        {"Play a track. If one is playing, the mix is not reaching the DJM-450: the setup guide shows what "
         "goes where, cable by cable.",
         2, true},
        {"alsa_input.usb-Pioneer_DJ_Corporation_DDJ-FLX10_0123456789ABCDEF-00.multichannel-input-with-a-long-"
         "name",
         2, true},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const QStringList lines = StatusText::lines(text, font, width);
        ASSERT_EQ(lines.size(), c.lines);
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        if (lines.isEmpty())
            continue;
        EXPECT_EQ(lines.back().endsWith(ellipsis), c.cut);
        // Texts with spaces are broken at spaces and joined again with one; the device name
        // starting with 'a' has no spaces, is broken inside a word and is joined with nothing. The
        // empty case never gets here, so c.text[0] is read only on non-empty text.
        QString shown = lines.join(c.text[0] == 'a' ? "" : " ");
        if (c.cut) {
            // Without the ellipsis, a cut text must be a prefix of the whole.
            shown.chop(1);
            EXPECT_TRUE(text.startsWith(shown)) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, text);
        }
    }
}

/** The simple window with its status line `text` long: the takes folder's drive is unplugged. */
struct StatusWindow {
    WindowRig rig;
    std::unique_ptr<MainWindow> window;
    StatusLabel* status = nullptr;

    explicit StatusWindow(const std::string& drive) {
        // The drive at "/" is marked unplugged and the preflight is run before the window is made,
        // so the window starts with that status line.
        rig.rig.volumes->unpluggedDrives["/"] = drive;
        rig.model->runPreflight(-9.f);
        window = std::make_unique<MainWindow>(rig.host());
        const auto size = WindowSize::of(true, false);
        window->resize(size.idealWidth, size.idealHeight);
        window->show();
        WindowRig::settle();
        // The last StatusLabel found is kept; status stays nullptr when there is none, which the
        // test asserts.
        for (QLabel* label : window->findChildren<QLabel*>())
            if (auto* found = dynamic_cast<StatusLabel*>(label))
                status = found;
    }
};

TEST(StatusText, TheControlsRowShowsAsManyLinesAsItNeedsUpToTwo) {
    const struct {
        const char* drive;
        int lines;
    } cases[] = {
        {"SETS", 1},
        {"Samsung T7 Shield portable SSD", 2},
        {"Samsung T7 Shield portable SSD that holds the archive of every set played since 2019", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drive);
        StatusWindow shown(c.drive);
        ASSERT_NE(shown.status, nullptr);
        const std::string text = std::string(c.drive) + " is not connected";
        ASSERT_EQ(shown.rig.model->statusLine().text, text);
        EXPECT_EQ(shown.status->text().toStdString(), text) << "the whole text for a screen reader";
        const QStringList lines = shown.status->shownLines();
        ASSERT_EQ(lines.size(), c.lines);
        // The ellipsis shows exactly when the joined lines differ from the text: "SETS is not
        // connected" fits whole on one line, while the longest drive name is cut on the second.
        EXPECT_EQ(lines.back().endsWith(ellipsis), QString::fromStdString(text) != lines.join(" "));
        // The label's height is lineSpacing × lines, with no padding.
        EXPECT_EQ(shown.status->height(), QFontMetrics(shown.status->font()).lineSpacing() * c.lines)
            << "as tall as its lines";
    }
    StatusWindow longest(cases[2].drive);
    const auto size = WindowSize::of(true, false);
    test::saveArtifact(test::renderWidget(*longest.window, QSize(size.idealWidth, size.idealHeight)),
                       "window-simple-long-status");
}

TEST(StatusText, ASqueezedLabelShowsTheLinesThatFitTheLastCut) {
    StatusLabel label;
    label.setText("Samsung T7 Shield portable SSD that holds the archive of every set played since 2019 is "
                  "not connected");
    const int line = QFontMetrics(label.font()).lineSpacing();
    // heightForWidth(240) gives this long text the height of exactly two lines.
    label.resize(240, label.heightForWidth(240));
    EXPECT_EQ(label.height(), 2 * line);
    EXPECT_EQ(label.shownLines().size(), 2);
    // Five pixels short of two lines leaves room for only one, and that one ends in the ellipsis.
    label.resize(240, 2 * line - 5);
    ASSERT_EQ(label.shownLines().size(), 1);
    EXPECT_TRUE(label.shownLines().front().endsWith(ellipsis));
}

} // namespace
} // namespace tolvane
