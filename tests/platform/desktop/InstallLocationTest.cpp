/*
 * Tests for InstallLocation. of classifies a bundle path, given the home folder, into
 * applications, mountedVolume, translocated or elsewhere. Paths are normalised lexically and
 * compared component by component, with case mattering. isTemporary, hashing, the destination of a
 * move, and whether a move is offered are also checked.
 */
#include "platform/desktop/InstallLocation.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tolvane;

namespace {

// One case: a bundle path, the home folder to judge it against, and the class expected.
struct Classification {
    const char* bundlePath;
    const char* home;
    InstallLocation expected;
};

} // namespace

// The applications places are /opt, /usr/bin, and home's Applications and .local/bin; a literal
// "~/" and a home with a trailing slash also count. Home-relative places follow the given home,
// not the path's text. A .mount_ or appimage_extracted_ folder anywhere in the path means
// translocated. Only whole components match, so /optical and Applications.old are elsewhere.
TEST(InstallLocation, ClassifiesTheBundlePathByItsFirstMatchingPlace) {
    using L = InstallLocation;
    const Classification cases[] = {
        {"/opt/Tolvane/Tolvane.AppImage", "/home/dj", L::applications},
        {"/usr/bin/tolvane", "/home/dj", L::applications},
        {"/home/dj/Applications/Tolvane.AppImage", "/home/dj", L::applications},
        {"/home/dj/Applications/Tolvane.AppImage", "/home/other", L::elsewhere},
        {"/home/dj/.local/bin/tolvane", "/home/dj", L::applications},
        {"/home/dj/Applications/Tolvane.AppImage", "/home/dj/", L::applications},
        {"~/Applications/Tolvane.AppImage", "/home/dj", L::applications},
        {"/media/dj/USB/Tolvane.AppImage", "/home/dj", L::mountedVolume},
        {"/run/media/dj/USB/Tolvane.AppImage", "/home/dj", L::mountedVolume},
        {"/mnt/usb/Tolvane.AppImage", "/home/dj", L::mountedVolume},
        // The AppImage runtime's folders win over every other place they may lie in.
        {"/tmp/.mount_TolvanAbC123/usr/bin/tolvane", "/home/dj", L::translocated},
        {"/media/dj/USB/.mount_TolvanAbC123/usr/bin/tolvane", "/home/dj", L::translocated},
        {"/home/dj/Applications/.mount_TolvanX/usr/bin/tolvane", "/home/dj", L::translocated},
        {"/tmp/appimage_extracted_0123abcd/usr/bin/tolvane", "/home/dj", L::translocated},
        {"/home/dj/Downloads/Tolvane.AppImage", "/home/dj", L::elsewhere},
        // Standardised before it is compared: ".." climbs out of an installed folder.
        {"/opt/../home/dj/Desktop/Tolvane.AppImage", "/home/dj", L::elsewhere},
        {"/home/dj/Downloads/../Applications/Tolvane.AppImage", "/home/dj", L::applications},
        {"//media//dj/./USB/Tolvane.AppImage/", "/home/dj", L::mountedVolume},
        // A folder itself is not inside it, and the comparison minds the letter case.
        {"/opt", "/home/dj", L::elsewhere},
        {"/home/dj/Applications", "/home/dj", L::elsewhere},
        {"/home/dj/applications/Tolvane.AppImage", "/home/dj", L::elsewhere},
        {"/Media/dj/USB/Tolvane.AppImage", "/home/dj", L::elsewhere},
        {"/optical/Tolvane.AppImage", "/home/dj", L::elsewhere},
        {"/home/dj/Applications.old/Tolvane.AppImage", "/home/dj", L::elsewhere},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallLocation::of(c.bundlePath, c.home), c.expected)
            << c.bundlePath << " with home " << c.home;
}

TEST(InstallLocation, OnlyTheRuntimeFolderAndRemovableMediaAreTemporary) {
    EXPECT_FALSE(InstallLocation(InstallLocation::applications).isTemporary());
    EXPECT_TRUE(InstallLocation(InstallLocation::translocated).isTemporary());
    EXPECT_TRUE(InstallLocation(InstallLocation::mountedVolume).isTemporary());
    EXPECT_FALSE(InstallLocation(InstallLocation::elsewhere).isTemporary());

    // of("/opt/x") gives applications, so the set keeps two values. This needs hashing and
    // equality that agree on equal locations.
    const std::unordered_set<InstallLocation> seen{InstallLocation::of("/opt/x", "/h"),
                                                   InstallLocation::applications,
                                                   InstallLocation::of("/mnt/x", "/h")};
    EXPECT_EQ(seen.size(), 2u);
}

// The destination is the bundle's own file name under home's Applications folder, and a trailing
// slash on the bundle is ignored.
TEST(InstallLocation, TheMovedCopyGoesToTheHomeApplicationsFolderUnderItsOwnName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/media/dj/USB/Tolvane.AppImage", "/home/dj/Applications/Tolvane.AppImage"},
        {"/run/media/dj/USB/Tolvane-1.2.AppImage/", "/home/dj/Applications/Tolvane-1.2.AppImage"},
        {"/home/dj/Downloads/My Tolvane.AppImage", "/home/dj/Applications/My Tolvane.AppImage"},
    };
    for (const auto& [bundle, destination] : cases)
        EXPECT_EQ(InstallLocation::destination(bundle, "/home/dj"), std::filesystem::path(destination))
            << bundle;
}

// A move is offered for any AppImage not inside home's Applications, even /opt, which of counts as
// applications. Subfolders and paths resolved through ".." count as inside. Applications.old does
// not.
TEST(InstallLocation, OffersTheMoveForAnAppImageOutsideTheHomeApplicationsFolder) {
    const struct {
        std::optional<std::filesystem::path> appImage;
        bool offered;
    } cases[] = {
        {"/home/dj/Downloads/Tolvane.AppImage", true},
        {"/home/dj/Desktop/tolvane-x86_64.AppImage", true},
        {"/media/dj/USB/Tolvane.AppImage", true},
        {"/opt/Tolvane.AppImage", true},
        {"/home/dj/Applications/Tolvane.AppImage", false},
        {"/home/dj/Applications/Old/Tolvane.AppImage", false},
        {"~/Applications/Tolvane.AppImage", false},
        {"/home/dj/Downloads/../Applications/Tolvane.AppImage", false},
        {"/home/dj/Applications.old/Tolvane.AppImage", true},
        // A packaged or built program is never moved: it comes with its recorder tool beside it.
        {std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstallLocation::offersMove(c.appImage, "/home/dj"), c.offered)
            << (c.appImage ? c.appImage->string() : "no AppImage");
}
