/*
 * Forwards state reads and end-of-take claims to the static RecorderStateStore. Starting and
 * stopping go to RecorderClient with the options held since construction, so only those two calls
 * depend on them.
 */
#include "model/adapters/SystemRecorderLink.h"

#include "recorder/RecorderStateStore.h"

namespace tolvane {

std::optional<RecorderState> SystemRecorderLink::running() {
    return RecorderStateStore::running();
}

std::optional<RecorderState> SystemRecorderLink::read(const std::filesystem::path& file) {
    return RecorderStateStore::read(file);
}

RecorderState SystemRecorderLink::start(const SourceRef& source,
                                        const std::optional<std::vector<int>>& channels, TakeFormat format,
                                        const std::optional<std::filesystem::path>& output) {
    // Every start gets the same stored options, so each take follows the link's configuration.
    return RecorderClient::start(source, channels, format, output, options_);
}

std::optional<RecorderState> SystemRecorderLink::stop(double timeoutSeconds) {
    return RecorderClient::stop(timeoutSeconds, options_);
}

// The claim comes from the store for this path, and the link keeps no record of it.
RecorderStateStore::Claim SystemRecorderLink::claimEndOfTake(const std::string& path) {
    return RecorderStateStore::claimEndOfTake(path);
}

} // namespace tolvane
