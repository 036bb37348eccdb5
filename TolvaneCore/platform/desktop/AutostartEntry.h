#pragma once

#include <filesystem>
#include <stdexcept>

namespace tolvane {

/**
    The application's login item as an XDG autostart entry: a desktop entry in
    $XDG_CONFIG_HOME/autostart that the desktop starts at login. The file is the whole truth, so
    status() reads it afresh every time: the user may have removed or disabled it in the desktop's
    settings meanwhile. Blocking file work; any thread, one caller at a time per file.
*/
class AutostartEntry {
public:
    enum class Status {
        enabled,       ///< the desktop starts the entry's program at login
        notRegistered, ///< no entry, or one the desktop was told to skip
        notFound,      ///< an entry whose program is not there (a moved or deleted AppImage)
    };

    /** What went wrong, in words for the user: "cannot write …: Permission denied". */
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    /** The entry "tolvane.desktop" in $XDG_CONFIG_HOME/autostart, as the environment names it now. */
    AutostartEntry();
    explicit AutostartEntry(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }

    Status status() const;
    /**
        Writes the entry, atomically, so that the desktop starts exactly `program` (an absolute
        path) with no arguments. Throws Failure, also for a path that no desktop would start from
        an entry: one with a control character or bytes that are not UTF-8.
    */
    void install(const std::filesystem::path& program) const;
    /** Removes the entry; one that is not there is removed already. Throws Failure. */
    void remove() const;

private:
    std::filesystem::path file_;
};

} // namespace tolvane
