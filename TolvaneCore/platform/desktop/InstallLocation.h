#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace tolvane {

/**
    Where the running application lies, classified from its path alone: installed, run by the
    AppImage runtime from its temporary folder, on removable media, or anywhere else. The offer to
    move the application and the login item ask it, because a copy in a temporary place will not
    be there at the next login. The path is the AppImage file, or the executable when there is none.

    A plain value with equality and hashing; pure, touches no file, usable from any thread.
*/
class InstallLocation {
public:
    enum Case {
        applications,  ///< in ~/Applications, ~/.local, /usr or /opt
        translocated,  ///< inside the temporary folder the AppImage runtime runs it from
        mountedVolume, ///< on removable media: /media, /run/media or /mnt
        elsewhere,
    };

    constexpr InstallLocation(Case value) : value_(value) {}

    /**
        Classifies `bundlePath`, standardised ("~" expanded with `home`, "." and ".." and doubled or
        trailing separators removed), against `home`, which is taken as it is. Case-sensitive; a
        folder itself (exactly "/opt") is not inside it.
    */
    static InstallLocation of(const std::filesystem::path& bundlePath, const std::filesystem::path& home);
    /** Where a moved copy goes: the home folder's "Applications" plus the bundle's own file name. */
    static std::filesystem::path destination(const std::filesystem::path& bundlePath,
                                             const std::filesystem::path& home);

    /**
        Whether to offer moving the application into the home folder's "Applications": only an
        AppImage can move as one file, and anywhere outside that folder (Downloads, a stick, /opt)
        it is not where the desktop and the login item expect it. `appImage` is the running
        AppImage file, nothing when the application was not started from one.
    */
    static bool offersMove(const std::optional<std::filesystem::path>& appImage,
                           const std::filesystem::path& home);

    /** translocated and mountedVolume: places the application does not stay in. */
    constexpr bool isTemporary() const { return value_ == translocated || value_ == mountedVolume; }
    constexpr Case value() const { return value_; }

    friend constexpr bool operator==(InstallLocation, InstallLocation) = default;

private:
    Case value_;
};

} // namespace tolvane

template <>
struct std::hash<tolvane::InstallLocation> {
    std::size_t operator()(tolvane::InstallLocation location) const noexcept {
        return std::hash<int>{}(location.value());
    }
};
