#include "ui/tray/TrayIcon.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/fixtures/WhileRunning.h"
#include "ui/settings/PlainButton.h"
#include "x11/XServer.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

using test::whileRunning;

TEST(TrayIcon, SitsInTheTrayWithItsTooltipAndOpensThePanelOnAClick) {
    REQUIRE_X_TOOL("trayer");
    REQUIRE_X_TOOL("xdotool");
    test::ChildProcess host(*test::XServer::find("trayer"),
                            {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24",
                             "--expand", "true"});
    ASSERT_TRUE(whileRunning([] { return QSystemTrayIcon::isSystemTrayAvailable(); }))
        << "the tray host is up";

    test::ModelRig rig;
    auto model = rig.make();
    model->setRecorder(test::runningTake("usb", "DDJ-400"));
    model->setMenuBarElapsed("0:42:17");
    ModelBridge bridge(*model, rig.executor);
    std::vector<std::string> opened;
    TrayIcon tray(bridge, rig.executor, {[&](const std::string& id) { opened.push_back(id); }, [] {}});

    // The host docks the icon at the screen's right edge; until then it sits at the origin.
    ASSERT_TRUE(whileRunning([&] { return tray.icon().isVisible() && tray.icon().geometry().x() > 0; }))
        << "the host embeds the icon";
    EXPECT_EQ(tray.icon().toolTip(), "Tolvane: recording 0:42:17");

    const QPoint centre = tray.icon().geometry().center();
    ASSERT_TRUE(test::XServer::run(
        "xdotool", {"mousemove", std::to_string(centre.x()), std::to_string(centre.y()), "click", "1"}));
    ASSERT_TRUE(whileRunning([&] { return tray.panel().isVisible(); })) << "a click opens the panel";
    EXPECT_EQ(model->meterUsers(), 1);
    tray.panel().button("Open Tolvane").click();
    EXPECT_EQ(opened, std::vector<std::string>{"main"});

    model->setShowsMenuBarItem(false);
    ASSERT_TRUE(whileRunning([&] { return !tray.icon().isVisible() && !tray.panel().isVisible(); }))
        << "the setting hides the icon and its panel";
    EXPECT_EQ(model->meterUsers(), 0);
}

} // namespace
} // namespace tolvane
