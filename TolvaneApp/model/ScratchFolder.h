#pragma once

#include <filesystem>

namespace tolvane {

/**
    A folder of one job's own in the system's temporary folder, named by a fresh UUID: the
    temporary AAC file for Music, the file of a Mixcloud upload. Creating it (with any missing
    parents) throws std::system_error; destroying it removes it with everything in it, ignoring a
    failure. Non-copyable; any thread.
*/
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace tolvane
