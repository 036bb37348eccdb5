#pragma once

#include <filesystem>
#include <stdexcept>

namespace tolvane {

/**
    The desktop's trash in the layout freedesktop.org gives it, shared with every file manager,
    which can put a file back from it. A file moves by a rename, never a copy, into "files" of the
    trash on its own volume, and a ".trashinfo" of the same name in "info" says where it came from
    and when. The home trash ($XDG_DATA_HOME/Trash) takes the files of its own volume;
    another volume's files go to ".Trash/<uid>" (when the volume's administrator made ".Trash") or
    ".Trash-<uid>" at the volume's top. Nothing in the trash is ever replaced: a name that is taken
    gets "-2", "-3", … before its extension. Blocking file work; any thread.

    GIO's g_file_trash would do most of this, but it renames over a file that lies in the trash
    without a record, and reads HOME and XDG_DATA_HOME once per process.
*/
namespace Trash {

/** What went wrong, for the user: "Mix.caf could not be moved to the trash: Permission denied." */
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** Moves the file or folder at `path` (a link itself, not what it points to) to the trash. Throws Failure. */
void move(const std::filesystem::path& path);

} // namespace Trash
} // namespace tolvane
