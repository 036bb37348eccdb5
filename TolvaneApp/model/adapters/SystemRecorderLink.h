#pragma once

#include "model/ports/RecorderLink.h"
#include "recorder/RecorderClient.h"

namespace tolvane {

/**
    The recorder link of the application: the core's RecorderStateStore for the state files and
    RecorderClient for the tool of this build. The client's waits are the application's unless
    `options` shortens them for tests; from an AppImage, `options` asks for the tool's private copy,
    checked when each take starts. Stateless apart from the options; any thread.
*/
class SystemRecorderLink final : public RecorderLink {
public:
    explicit SystemRecorderLink(RecorderClient::Options options = {}) : options_(std::move(options)) {}

    std::optional<RecorderState> running() override;
    std::optional<RecorderState> read(const std::filesystem::path& file) override;
    RecorderState start(const SourceRef& source, const std::optional<std::vector<int>>& channels,
                        TakeFormat format, const std::optional<std::filesystem::path>& output) override;
    std::optional<RecorderState> stop(double timeoutSeconds) override;
    RecorderStateStore::Claim claimEndOfTake(const std::string& path) override;

private:
    RecorderClient::Options options_;
};

} // namespace tolvane
