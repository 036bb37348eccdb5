/*
 * Loads and saves the source memory at the given file, or else at SourceMemory's default file,
 * which is looked up afresh on each call.
 */
#include "model/adapters/FileSourceMemoryStore.h"

namespace tolvane {

SourceMemory FileSourceMemoryStore::load() {
    return SourceMemory::load(file());
}

void FileSourceMemoryStore::save(const SourceMemory& memory) {
    memory.save(file());
}

std::filesystem::path FileSourceMemoryStore::file() const {
    return file_ ? *file_ : SourceMemory::file();
}

} // namespace tolvane
