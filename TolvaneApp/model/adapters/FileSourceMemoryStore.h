#pragma once

#include "model/ports/SourceMemoryStore.h"

#include <filesystem>
#include <optional>

namespace tolvane {

/**
    The source memory in its JSON file: the support folder's by default, found afresh on each call
    so that a changed environment is followed, or the given file.
*/
class FileSourceMemoryStore final : public SourceMemoryStore {
public:
    FileSourceMemoryStore() = default;
    explicit FileSourceMemoryStore(std::filesystem::path file) : file_(std::move(file)) {}

    SourceMemory load() override;
    void save(const SourceMemory& memory) override;

private:
    std::filesystem::path file() const;

    std::optional<std::filesystem::path> file_;
};

} // namespace tolvane
