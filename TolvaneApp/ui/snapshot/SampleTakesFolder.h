#pragma once

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The folder of made-up takes that the takes scene shows, rebuilt on every run. It lives in the
    temporary folder, which on Linux is shared by every user, so it is named per user, made
    private (mode 0700), and only ever a real folder this user owns and keeps private is removed:
    a symbolic link or a folder of someone else at its place is refused, since the link could turn
    the removal onto the user's own files and the folder could feed crafted takes. Removal never
    follows a link.
*/
namespace SampleTakesFolder {

/** `$TMPDIR` (else /tmp) plus "tolvane-sample-takes-" and the user's id. */
std::filesystem::path location();

/**
    Removes `folder` with everything in it and writes the standard sample takes into it afresh;
    gives the folder, or none when its place is refused or the takes cannot be written. A failed
    removal is no error: the takes are written over what is left.
*/
std::optional<std::filesystem::path> rebuild(const std::filesystem::path& folder);

} // namespace SampleTakesFolder
} // namespace tolvane
