#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvane {

/**
    The desktop's file manager as the session bus offers it (org.freedesktop.FileManager1): Files,
    Dolphin, Thunar, Nemo and others answer there, and the bus starts one that is not running yet.
    Each call opens its own short connection, so any thread may call; it blocks until the file
    manager answers, at most a few seconds.
*/
namespace FileManager {

/** Why the file manager could not be asked, or why it refused; what() is the reason in English. */
class Unavailable : public std::runtime_error {
public:
    Unavailable(const std::string& reason, bool absent) : std::runtime_error(reason), absent_(absent) {}

    /** There is no file manager to ask: no session bus, or none owns the name and the bus can start none. */
    bool absent() const { return absent_; }

private:
    bool absent_;
};

/** Shows each file selected in a window of its folder (ShowItems). Throws Unavailable. */
void showItems(const std::vector<std::filesystem::path>& files);

/** Opens a window on each folder (ShowFolders). Throws Unavailable. */
void showFolders(const std::vector<std::filesystem::path>& folders);

} // namespace FileManager
} // namespace tolvane
