#include "recorder/RecorderStateStore.h"

#include "recorder/RecorderLock.h"
#include "recorder/TolvanePaths.h"
#include "support/FileIO.h"
#include "support/JsonFile.h"

namespace tolvane {
namespace {

// The tool writes a few hundred bytes; the cap keeps a planted file from being read for long.
constexpr std::size_t largestFile = 1 << 20;

} // namespace

std::optional<RecorderState> RecorderStateStore::running() {
    try {
        auto state = read(TolvanePaths::stateFile());
        if (!state || !state->isRunning())
            return std::nullopt;
        // Only the process that holds the lock may be taken for the recorder, and later be signalled.
        if (!RecorderLock::isHeldBy(TolvanePaths::lockFile(), state->pid))
            return std::nullopt;
        return state;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<RecorderState> RecorderStateStore::read(const std::filesystem::path& path) {
    return Json::readFile<RecorderState>(path, largestFile);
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

RecorderStateStore::Claim RecorderStateStore::claimEndOfTake(const std::string& path) {
    if (const auto marked = read(TolvanePaths::appTakeFile()); marked && marked->path == path) {
        std::error_code error;
        std::filesystem::rename(TolvanePaths::appTakeFile(), TolvanePaths::appTakeDoneFile(), error);
        if (!error)
            return Claim::claimed;
    }
    // A rename that lost the race finds the winner's mark here: the rename shows both names at once.
    const auto done = read(TolvanePaths::appTakeDoneFile());
    return done && done->path == path ? Claim::claimedBefore : Claim::unmarked;
}

} // namespace tolvane
