#pragma once

#include "platform/files/TakeFormat.h"
#include "support/Calendar.h"
#include "support/Iso8601.h"

#include <filesystem>

namespace tolvane {

/**
    The shared locations of the application and the recorder tool. Reading a location creates
    nothing; every member reads the environment afresh, so tests can point HOME and XDG_* elsewhere.
*/
struct TolvanePaths {
    /** $XDG_DATA_HOME/Tolvane, by default ~/.local/share/Tolvane. */
    static std::filesystem::path support();
    /** The XDG music folder plus "Tolvane": the default takes folder. */
    static std::filesystem::path takes();
    /** The user's XDG music folder (XDG_MUSIC_DIR of user-dirs.dirs, by default ~/Music). */
    static std::filesystem::path musicFolder();

    static std::filesystem::path stateFile() { return support() / "recorder.json"; }
    static std::filesystem::path lockFile() { return support() / "recorder.lock"; }
    static std::filesystem::path recorderLog() { return support() / "recorder.log"; }
    static std::filesystem::path lastTakeFile() { return support() / "last-take.json"; }
    /** The take the application started whose end-of-take work nobody has taken on yet. */
    static std::filesystem::path appTakeFile() { return support() / "app-take.json"; }
    /** The last of the application's takes whose end-of-take work was taken on. */
    static std::filesystem::path appTakeDoneFile() { return support() / "app-take-done.json"; }
    static std::filesystem::path traceLog() { return support() / "trace.log"; }

    /**
        "mix-YYYY-MM-DD_HH-MM-SS.caf" in the takes folder, in the zone the system has at the moment of
        the call (LocalTime). A take is never overwritten: when that name exists already, "-2",
        "-3", … goes before the extension.
    */
    static std::filesystem::path newTakeURL(TakeFormat format, SystemTime now) {
        return newTakeURL(format, now, takes());
    }
    /** The same in `folder`, the takes folder the user chose: the name is unique where the take goes. */
    static std::filesystem::path newTakeURL(TakeFormat format, SystemTime now,
                                            const std::filesystem::path& folder);
    /** The bare file name for `now`, without the check for an existing file. */
    static std::string takeFileName(TakeFormat format, SystemTime now);
    /** The bare file name of a take begun at the wall-clock time `start`. */
    static std::string takeFileName(TakeFormat format, const DateComponents& start);
};

} // namespace tolvane
