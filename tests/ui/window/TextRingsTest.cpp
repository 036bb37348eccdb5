// The rings of the controls made of words stand as far from their words as a settings button's
// ring does: the guide's links and its Skip setup, and the inspector's source rows, measured on
// renders with and without the focus.

#include "ui/window/MainWindow.h"

#include "ui/guide/GuideRig.h"
#include "ui/guide/PlugPanel.h"
#include "ui/guide/TextLink.h"
#include "ui/inspector/Inspector.h"
#include "ui/paint/FocusRing.h"
#include "ui/settings/PlainButton.h"
#include "ui/settings/SettingsPane.h"
#include "ui/settings/SettingsRowView.h"
#include "ui/window/WindowRig.h"

#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Offscreen.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane {
namespace {

/** Ink of words on the dark faces: a pixel well lighter than any ground. */
bool ink(QColor pixel) {
    return std::max({pixel.red(), pixel.green(), pixel.blue()}) > 90;
}

/**
    The fewest pixels between `control`'s words and the line of its ring, on any side: the line as
    what turns lime with the focus, the words as the ink inside the control without it.
*/
int ringGap(QWidget& window, QWidget& control, const std::string& artifact) {
    control.setFocus(Qt::TabFocusReason);
    test::settleViews();
    const QImage focused = window.grab().toImage();
    test::saveArtifact(focused, artifact);
    control.clearFocus();
    test::settleViews();
    const QImage plain = window.grab().toImage();
    const QRect box(control.mapTo(&window, QPoint()), control.size());
    const int reach = static_cast<int>(FocusRing::reach) + 2;
    QRect ring;
    QRect words;
    for (int y = box.top() - reach; y <= box.bottom() + reach; ++y)
        for (int x = box.left() - reach; x <= box.right() + reach; ++x) {
            if (!focused.rect().contains(x, y))
                continue;
            if (test::nearLime(focused.pixelColor(x, y)) && !test::nearLime(plain.pixelColor(x, y)))
                ring |= QRect(x, y, 1, 1);
            else if (box.contains(x, y) && ink(plain.pixelColor(x, y)))
                words |= QRect(x, y, 1, 1);
        }
    if (ring.isEmpty() || words.isEmpty())
        return -1;
    // The line is about two pixels wide: its inner edge lies that far inside what turned lime.
    const int line = 2;
    return std::min({words.left() - ring.left(), ring.right() - words.right(), words.top() - ring.top(),
                     ring.bottom() - words.bottom()}) -
           line;
}

TEST(TextRings, StandAsFarFromTheirWordsAsASettingsButtonsRing) {
    test::WindowRig settings;
    settings.arrange(test::WindowRig::Layout::settings);
    MainWindow window(settings.host());
    test::WindowRig::present(window);
    QWidget& check = *window.inspector()->settingsFace()->row(SettingsItem::checkNow)->buttons().front();
    const int buttonGap = ringGap(window, check, "ring-gap-settings-check");
    ASSERT_GE(buttonGap, 2) << "a settings button's ring";

    settings.model->setShowsSettings(false);
    auto source = test::detected(SourceRef::device("usb-1"), "DJM-450", -9.f);
    source.reasons = {"stereo", "line-level signal, peak -9 dB"};
    settings.model->setSources({source});
    test::settleViews();
    ASSERT_FALSE(window.inspector()->sourceButtons().empty());
    EXPECT_GE(ringGap(window, *window.inspector()->sourceButtons().front(), "ring-gap-source-row"), buttonGap)
        << "the source row";

    test::GuideRig guide;
    GuideView& picker = guide.open();
    picker.activateWindow();
    EXPECT_GE(ringGap(picker, *picker.closeKey(), "ring-gap-skip-setup"), buttonGap) << "Skip setup";
    auto* basics = test::viewIn<TextLink>(*picker.picker());
    ASSERT_NE(basics, nullptr);
    EXPECT_GE(ringGap(picker, *basics, "ring-gap-basics"), buttonGap) << basics->text().toStdString();

    guide.pick("controller-tablet");
    auto* notes = test::viewIn<TextLink>(*guide.view->plugPanel());
    ASSERT_NE(notes, nullptr);
    EXPECT_GE(ringGap(picker, *notes, "ring-gap-good-to-know"), buttonGap) << "Good to know";
}

} // namespace
} // namespace tolvane
