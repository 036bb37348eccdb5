#pragma once

#include <filesystem>
#include <stdexcept>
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
    using std::runtime_error::runtime_error;
};

/** Shows each file selected in a window of its folder (ShowItems). Throws Unavailable. */
void showItems(const std::vector<std::filesystem::path>& files);

} // namespace FileManager
} // namespace tolvane
