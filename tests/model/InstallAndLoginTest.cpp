/*
 * Checks the Open at Login switch. setOpensAtLogin registers or unregisters through the login item
 * service, reads the status back once and shows that, and never stores the switch in preferences.
 * Locations the app is refused from, such as removable media or the mounted image's own folder,
 * get a message asking to move it first. Most tests drive the rig's fake login item; the last uses
 * AutostartLoginItem to write and remove a real autostart entry under the config home.
 */
#include "model/AppModel.h"

#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelRig.h"
#include "model/adapters/AutostartLoginItem.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Status = LoginItem::Status;

// Shown whenever turning the switch on is refused because of where the program runs from.
constexpr const char* moveFirst = "Move Tolvane to ~/Applications first, then turn on Open at Login.";

} // namespace

// Nine cases. The switch shows the status read back after the change, not what was asked. Approval
// required leaves it off, a refused location with an older entry still registered leaves it on,
// and a failed removal leaves it on with the system's reason. A refused location registers
// nothing.
TEST(InstallAndLogin, TheSwitchShowsWhatTheLoginItemReportsAfterEveryChange) {
    const struct Case {
        const char* name;
        const char* bundlePath;
        Status before;
        Status registered; ///< what the system reports after a registration
        std::optional<std::string> failure;
        bool on;
        int registrations;
        int unregistrations;
        bool opensAtLogin;
        std::optional<std::string> message;
    } cases[] = {
        {"from elsewhere", "/home/dj/Downloads/Tolvane.AppImage", Status::notRegistered, Status::enabled,
         std::nullopt, true, 1, 0, true, std::nullopt},
        {"from /opt", "/opt/Tolvane/Tolvane.AppImage", Status::notRegistered, Status::enabled, std::nullopt,
         true, 1, 0, true, std::nullopt},
        {"approval required", "/opt/Tolvane/Tolvane.AppImage", Status::notRegistered,
         Status::requiresApproval, std::nullopt, true, 1, 0, false, std::nullopt},
        {"from removable media", "/media/dj/USB/Tolvane.AppImage", Status::notRegistered, Status::enabled,
         std::nullopt, true, 0, 0, false, moveFirst},
        {"from the AppImage's own folder", "/tmp/.mount_TolvanQx7/usr/bin/tolvane", Status::notRegistered,
         Status::enabled, std::nullopt, true, 0, 0, false, moveFirst},
        {"refused while an older entry lives on", "/run/media/dj/USB/Tolvane.AppImage", Status::enabled,
         Status::enabled, std::nullopt, true, 0, 0, true, moveFirst},
        {"registration fails", "/opt/Tolvane/Tolvane.AppImage", Status::notRegistered, Status::enabled,
         "cannot write the entry: No space left on device", true, 1, 0, false,
         "Linux did not change the autostart entry: cannot write the entry: No space left on device"},
        {"turned off", "/media/dj/USB/Tolvane.AppImage", Status::enabled, Status::enabled, std::nullopt,
         false, 0, 1, false, std::nullopt},
        {"removal fails", "/opt/Tolvane/Tolvane.AppImage", Status::enabled, Status::enabled,
         "cannot remove the entry: Read-only file system", false, 0, 1, true,
         "Linux did not change the autostart entry: cannot remove the entry: Read-only file system"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        rig.traceOn();
        rig.app->path = c.bundlePath;
        rig.loginItem->current = c.before;
        rig.loginItem->registeredStatus = c.registered;
        rig.loginItem->failure = c.failure;
        const auto model = rig.make();
        // The reads make already did are counted first, so the check below sees only the one read
        // after the change.
        const int readsBefore = rig.loginItem->statusReads;

        model->setOpensAtLogin(c.on);
        EXPECT_EQ(rig.loginItem->registrations, c.registrations);
        EXPECT_EQ(rig.loginItem->unregistrations, c.unregistrations);
        EXPECT_EQ(rig.loginItem->statusReads, readsBefore + 1) << "read back once, after the change";
        EXPECT_EQ(model->opensAtLogin(), c.opensAtLogin);
        EXPECT_EQ(model->errorMessage(), c.message);
        EXPECT_EQ(rig.memoryPreferences().writes(), 0u) << "the switch is never stored";
    }
}

// Observers hear only when the shown value changes, so turning on twice notifies once. After the
// entry vanished and registering fails, the status reads notRegistered, the switch drops to off
// and observers hear a second time.
TEST(InstallAndLogin, ObserversHearOnlyAChangeOfTheSwitch) {
    ModelRig rig;
    rig.app->path = "/opt/Tolvane/Tolvane.AppImage";
    const auto model = rig.make();
    int notified = 0;
    const auto subscription = model->observe(AppModel::Field::opensAtLogin, [&] { ++notified; });

    model->setOpensAtLogin(true);
    model->setOpensAtLogin(true);
    EXPECT_EQ(notified, 1);
    // Meanwhile the user removed the entry in the desktop's settings: asking again shows that.
    rig.loginItem->current = Status::notRegistered;
    rig.loginItem->failure = "cannot write the entry: Permission denied";
    model->setOpensAtLogin(true);
    EXPECT_EQ(notified, 2);
    EXPECT_FALSE(model->opensAtLogin());
}

// Runs the real AutostartLoginItem against the config home's autostart folder, with a program file
// created to point the entry at.
TEST(InstallAndLogin, TheSwitchWritesAndRemovesTheAutostartEntry) {
    const auto program = test::executableFile(test::freshFolder("Applications") / "Tolvane.AppImage");
    const auto entry = XdgFolders::configHome() / "autostart" / "tolvane.desktop";

    ModelRig rig;
    rig.app->path = program;
    auto services = rig.services();
    services.loginItem = std::make_shared<AutostartLoginItem>(program);
    const auto model = AppModel::make(services, rig.executor, rig.executor);
    EXPECT_FALSE(model->opensAtLogin());

    model->setOpensAtLogin(true);
    EXPECT_TRUE(model->opensAtLogin());
    // The Exec line must carry the program path in double quotes.
    EXPECT_NE(FileIO::readAll(entry)->find("Exec=\"" + program.string() + "\"\n"), std::string::npos);
    // A new model reads the status when it is made, so it sees the entry the first model wrote.
    EXPECT_TRUE(AppModel::make(services, rig.executor, rig.executor)->opensAtLogin()) << "read at creation";

    // With the program deleted, the entry file stays but is reported off.
    std::filesystem::remove(program);
    EXPECT_FALSE(AppModel::make(services, rig.executor, rig.executor)->opensAtLogin())
        << "an entry whose program is gone starts nothing";

    model->setOpensAtLogin(false);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(model->errorMessage());

    // A path the desktop would not start from an entry is refused with the reason.
    const auto twoLines = test::freshFolder("two\nlines") / "Tolvane.AppImage";
    services.loginItem = std::make_shared<AutostartLoginItem>(twoLines);
    const auto refusing = AppModel::make(services, rig.executor, rig.executor);
    refusing->setOpensAtLogin(true);
    EXPECT_FALSE(refusing->opensAtLogin());
    ASSERT_TRUE(refusing->errorMessage());
    EXPECT_TRUE(
        refusing->errorMessage()->starts_with("Linux did not change the autostart entry: the path of Tolvane "
                                              "holds a line break or another control character"))
        << *refusing->errorMessage();
    EXPECT_FALSE(std::filesystem::exists(entry));
}
