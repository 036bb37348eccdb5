#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

/** Whole-file reads and crash-safe whole-file writes for the stored state files. */
namespace FileIO {

/** Whether a replaced file must also survive a power cut, or only never be seen half written. */
enum class Durability {
    flushed,   ///< the data and the rename reach the disk before the call returns
    atomicOnly ///< for state rewritten again and again: after a power cut the old or the new file, or none
};

/**
    Replaces `path` with `contents` so that a reader sees either the old file or the new one, never
    a mix: a unique temporary file in the same folder is written, flushed to disk (unless
    `durability` says otherwise) and renamed over the target. On failure the temporary file is
    removed, the old file is left untouched and std::system_error is thrown. An existing file's
    permissions carry over; a new file gets 0644.
*/
void writeAtomically(const std::filesystem::path& path, std::string_view contents,
                     Durability durability = Durability::flushed);

/**
    Makes a rename that put `path` in place survive a power cut by flushing its folder. Best
    effort: the renamed file is complete either way, so a failure is not reported.
*/
void syncFolderOf(const std::filesystem::path& path);

/** The whole file, or nothing when it is missing or cannot be read. */
std::optional<std::string> readAll(const std::filesystem::path& path);

/**
    The whole file when it is a regular file of at most `maxBytes`; nothing when it is missing,
    cannot be read, is larger, or is something else: a pipe would block the reader and a device
    may never end. For files a user writes by hand.
*/
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

/**
    Renames `path` to its name plus `suffix` in the same folder, or, when that name is taken, plus
    `suffix` and "-2", "-3", …: a file kept aside never replaces another. Returns the new location;
    throws std::system_error when the rename fails.
*/
std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view suffix);

/**
    Renames `from` to `to` only when nothing is at `to`: std::system_error with EEXIST when the
    name is taken, never a replaced file. Where the file system cannot promise that in one step, it
    looks first, with a small race against other writers. Throws std::system_error on failure.
*/
void moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace FileIO
} // namespace tolvane
