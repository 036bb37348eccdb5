/*
 * Classifies an application's path by its text alone, after standardizing it: "~" expanded with
 * `home`, lexically normalized, and trailing slashes stripped. of() tries the cases in order, and
 * the first match wins: an AppImage runtime folder anywhere in the path, then the system prefixes,
 * then home's Applications or .local, then removable media, and otherwise elsewhere. offersMove()
 * and destination() work from the same home "Applications" folder as of(), and nothing here
 * touches a file.
 */
#include "platform/desktop/InstallLocation.h"

#include <array>
#include <string>
#include <string_view>

namespace tolvane {
namespace {

/**
    The AppImage runtime mounts the image at $TMPDIR/.mount_<name><random>, or extracts it to
    $TMPDIR/appimage_extracted_<digest>: both vanish when the application ends.
*/
constexpr std::array<std::string_view, 2> runtimeFolders{"/.mount_", "/appimage_extracted_"};
constexpr std::array<std::string_view, 2> systemFolders{"/usr/", "/opt/"};
constexpr std::array<std::string_view, 2> homeFolders{"Applications", ".local"};
constexpr std::array<std::string_view, 3> removableMedia{"/media/", "/run/media/", "/mnt/"};

// A lone "/" is kept, so the root never becomes empty.
std::string withoutTrailingSeparators(std::string text) {
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string standardized(const std::filesystem::path& bundlePath, const std::filesystem::path& home) {
    std::string text = bundlePath.string();
    if (text == "~" || text.starts_with("~/"))
        text = home.string() + text.substr(1);
    // lexically_normal keeps a trailing separator ("/opt/" stays "/opt/"), so stripping it
    // afterwards turns "/opt/" into "/opt", which the "/opt/" prefix does not match.
    return withoutTrailingSeparators(std::filesystem::path(text).lexically_normal().string());
}

template <std::size_t N>
bool startsWithAny(std::string_view text, const std::array<std::string_view, N>& prefixes) {
    for (const auto prefix : prefixes)
        if (text.starts_with(prefix))
            return true;
    return false;
}

} // namespace

InstallLocation InstallLocation::of(const std::filesystem::path& bundlePath,
                                    const std::filesystem::path& home) {
    const std::string path = standardized(bundlePath, home);
    // This is checked first and anywhere in the path, so "/home/u/.local/tmp/.mount_Ab1/AppRun"
    // counts as translocated, not applications.
    for (const auto folder : runtimeFolders)
        if (path.find(folder) != std::string::npos)
            return translocated;
    if (startsWithAny(path, systemFolders))
        return applications;
    for (const auto folder : homeFolders)
        if (path.starts_with((home / folder).string() + "/"))
            return applications;
    if (startsWithAny(path, removableMedia))
        return mountedVolume;
    return elsewhere;
}

bool InstallLocation::offersMove(const std::optional<std::filesystem::path>& appImage,
                                 const std::filesystem::path& home) {
    if (!appImage)
        return false;
    const std::string path = standardized(*appImage, home);
    return !path.starts_with((home / "Applications").string() + "/");
}

std::filesystem::path InstallLocation::destination(const std::filesystem::path& bundlePath,
                                                   const std::filesystem::path& home) {
    // Separators are stripped first because filename() of "/d/T.AppImage/" is empty; once they are
    // stripped, it gives "T.AppImage".
    const std::filesystem::path bundle = withoutTrailingSeparators(bundlePath.string());
    return home / "Applications" / bundle.filename();
}

} // namespace tolvane
