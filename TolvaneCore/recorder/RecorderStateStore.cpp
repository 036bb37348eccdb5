#include "recorder/RecorderStateStore.h"

#include "recorder/RecorderLock.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"

namespace tolvane {

std::optional<RecorderState> RecorderStateStore::running() {
    auto state = read(TolvanePaths::stateFile());
    if (!state || !state->isRunning())
        return std::nullopt;
    if (!RecorderLock::isHeld(TolvanePaths::lockFile()))
        return std::nullopt;
    return state;
}

std::optional<RecorderState> RecorderStateStore::read(const std::filesystem::path& path) {
    const auto text = FileIO::readAll(path);
    if (!text)
        return std::nullopt;
    try {
        return Json::parse(*text).get<RecorderState>();
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

void RecorderStateStore::write(const RecorderState& state, const std::filesystem::path& path,
                               FileIO::Durability durability) {
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    const std::string text = Json::pretty(JsonValue(state)) + "\n";
    FileIO::writeAtomically(path, text, durability);
}

void RecorderStateStore::clear() {
    std::error_code ignored;
    std::filesystem::remove(TolvanePaths::stateFile(), ignored);
}

} // namespace tolvane
