#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace tolvane {

/**
    Moving a running AppImage into the home folder's "Applications" and starting it again from
    there. The new copy is written first as a new file under a random name beside the destination
    (never through a link planted there), and only once it is complete on disk does an older copy
    there go to the trash and the new one take its name: a failed copy (a full disk) leaves the
    older copy installed and the login item working. The running file itself is left where it is;
    the user may delete it.

    Blocking file work; any thread, one move at a time.
*/
namespace AppImageMove {

/**
    Why the move did not happen, in words for the user. Where a file call failed it also carries
    the system's error and the file or folder that call was about, so the caller can word it.
*/
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, std::error_code code = {}, std::filesystem::path path = {})
        : std::runtime_error(message), code_(code), path_(std::move(path)) {}

    /** The system's error; none for a refusal or a failure already in words. */
    std::error_code code() const noexcept { return code_; }
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::error_code code_;
    std::filesystem::path path_;
};

inline constexpr const char* recordingMessage = "A take is recording from the copy in ~/Applications.";

/**
    Copies `source` to `destination` and returns it. When a copy is there already and
    `recorderRunning` says a take records, nothing is changed and Failure says so. Throws Failure
    with the system's words when copying or trashing fails, leaving any older copy in place.
*/
std::filesystem::path install(const std::filesystem::path& source, const std::filesystem::path& destination,
                              const std::function<bool()>& recorderRunning);

/**
    The desktop's entries follow the moved copy: the application's entry in
    $XDG_DATA_HOME/applications (the menu and `tolvane:` links), the icon it names from `iconPng`
    (a square PNG) in the user's hicolor theme under $XDG_DATA_HOME/icons, the takes' file type in
    $XDG_DATA_HOME/mime and, when one is registered, the login item. Throws Failure when an entry
    cannot be written.
*/
void updateDesktopEntries(const std::filesystem::path& program, const std::vector<std::uint8_t>& iconPng);

/**
    The argument vector for /bin/sh that waits until the process `waitFor` has ended and then
    starts `program`. The path travels as the script's positional parameter, never in its text, so
    no character in it is read by the shell.
*/
std::vector<std::string> relaunchArguments(pid_t waitFor, const std::filesystem::path& program);

/** Starts that waiting shell, detached. Throws std::system_error when it cannot start. */
void relaunch(pid_t waitFor, const std::filesystem::path& program);

} // namespace AppImageMove
} // namespace tolvane
