/*
 * Makes a folder with a fresh UUID name in the system temporary folder on construction, and
 * removes it recursively on destruction.
 */
#include "model/ScratchFolder.h"

#include "support/Uuid.h"

namespace tolvane {

ScratchFolder::ScratchFolder() : path_(std::filesystem::temp_directory_path() / Uuid::random()) {
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace tolvane
