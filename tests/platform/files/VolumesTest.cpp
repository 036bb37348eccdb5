#include "platform/files/Volumes.h"

#include "fixtures/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tolvane;

using test::fileWith;

TEST(Volumes, RemovableDrivesAreNamedByTheirMountPoint) {
    const struct {
        const char* folder;
        std::optional<Volumes::Drive> drive;
    } cases[] = {
        {"/media/dj/DJ SSD/Tolvane", Volumes::Drive{"/media/dj/DJ SSD", "DJ SSD"}},
        {"/media/dj/DJ SSD", Volumes::Drive{"/media/dj/DJ SSD", "DJ SSD"}},
        {"/media/dj/DJ SSD/", Volumes::Drive{"/media/dj/DJ SSD", "DJ SSD"}},
        {"/run/media/dj/Stick/a/b", Volumes::Drive{"/run/media/dj/Stick", "Stick"}},
        {"/mnt/usb/takes", Volumes::Drive{"/mnt/usb", "usb"}},
        {"/mnt/./usb/../backup", Volumes::Drive{"/mnt/backup", "backup"}},
        // The user's own folder under /media holds no drive yet; nor do /mnt and the other places.
        {"/media/dj", std::nullopt},
        {"/run/media/dj", std::nullopt},
        {"/mnt", std::nullopt},
        {"/run/user/1000/takes", std::nullopt},
        {"/home/dj/Music/Tolvane", std::nullopt},
        {"/home/dj/media/dj/x", std::nullopt},
        {"media/dj/x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Volumes::removableDrive(c.folder), c.drive) << c.folder;
}

TEST(Volumes, MountPointsComeFromTheMountTableWithTheirEscapesUndone) {
    const auto table = fileWith("22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                                "95 28 8:17 / /media/dj/DJ\\040SSD rw,nosuid shared:50 - exfat /dev/sdb1 rw\n"
                                "96 28 8:18 / /mnt/tab\\011and\\134back rw - ext4 /dev/sdc1 rw\n"
                                "short line\n"
                                "\n"
                                "97 28 8:19 / /mnt/last rw - ext4 /dev/sdd1 rw");
    EXPECT_EQ(Volumes::mountPoints(table),
              (std::vector<std::filesystem::path>{"/proc", "/media/dj/DJ SSD", "/mnt/tab\tand\\back",
                                                  "/mnt/last"}));
    EXPECT_EQ(Volumes::mountPoints(test::freshFolder() / "absent"), std::nullopt);
    // This process's own table holds at least the root.
    const auto own = Volumes::mountPoints();
    ASSERT_TRUE(own);
    EXPECT_NE(std::find(own->begin(), own->end(), "/"), own->end());
}

TEST(Volumes, ADriveIsMissingWhenItsMountPointIsAbsentOrNotMounted) {
    // A root of the test's own with the mount points "/media/dj/DJ SSD" and "/mnt/usb" present.
    const auto root = test::freshFolder();
    std::filesystem::create_directories(root / "media/dj/DJ SSD");
    std::filesystem::create_directories(root / "mnt/usb");
    const auto table = fileWith("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                "2 1 8:17 / /media/dj/DJ\\040SSD rw - exfat /dev/sdb1 rw\n");
    const auto unreadable = test::freshFolder() / "absent";
    const struct {
        const char* folder;
        std::filesystem::path table;
        std::optional<std::string> missing;
    } cases[] = {
        {"/media/dj/DJ SSD/Tolvane/not yet made", table, std::nullopt},
        {"/mnt/usb/takes", table, "usb"}, // the folder is there, but nothing is mounted on it
        {"/mnt/backup/takes", table, "backup"},
        {"/run/media/dj/Stick", table, "Stick"},
        {"/home/dj/Music/Tolvane", table, std::nullopt},
        {"/mnt/backup/takes", unreadable, "backup"},
        // Without a readable table a present mount point is given the benefit of the doubt.
        {"/mnt/usb/takes", unreadable, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Volumes::unmountedDrive(c.folder, c.table, root), c.missing) << c.folder;

    // On this machine, a drive that was never plugged in.
    EXPECT_EQ(Volumes::unmountedDrive("/media/nobody/Tolvane Test Drive/Tolvane"), "Tolvane Test Drive");
    EXPECT_EQ(Volumes::unmountedDrive(test::freshFolder()), std::nullopt);
}

TEST(Volumes, AvailableBytesComeFromTheFileSystemHoldingTheLocation) {
    const auto folder = test::freshFolder();
    const auto available = Volumes::availableBytes(folder);
    ASSERT_TRUE(available);
    EXPECT_GT(*available, 0);
    EXPECT_EQ(Volumes::availableBytes(folder / "absent"), std::nullopt);
}
