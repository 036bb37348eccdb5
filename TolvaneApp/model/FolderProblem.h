#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolvane {

/**
    Why Tolvane cannot write into a folder, as the user reads it: the folder is missing, or it is
    read-only. Read-only means to this process as its rights stand now (root may write where a user
    may not). Looked up before the work that needs the folder, so that the message names the folder
    at fault instead of leaving the user with the file system's error on some file inside it.
    Blocking but quick, a few look-ups; any thread.
*/
struct FolderProblem {
    enum class Kind { missing, readOnly };

    Kind kind = Kind::missing;
    /** The folder at fault: the one asked about, or for a folder still to make, the one above it. */
    std::filesystem::path folder;

    /** Nothing can be put into `folder`: it is not there (or is no folder), or it is read-only. */
    static std::optional<FolderProblem> writing(const std::filesystem::path& folder);

    /**
        `folder` can be neither written into nor made: it is read-only, or it is not there and the
        nearest folder above it that is there is read-only. A folder that can still be made is no
        problem, and neither is a file in its way: making it says what that is.
    */
    static std::optional<FolderProblem> making(const std::filesystem::path& folder);

    /** "~/Music is read-only", "~/Music is missing": `home` at the folder's head written "~". */
    std::string words(const std::filesystem::path& home) const;

    bool operator==(const FolderProblem&) const = default;
};

} // namespace tolvane
