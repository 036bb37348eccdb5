#pragma once

#include "model/ports/CaptureFactory.h"
#include "support/Executor.h"

namespace tolvane {

/**
    Captures of the process's audio system: the core's Capture for a device, its SourceCapture for
    a source of either kind. Their device checks run on the executor given here.
*/
class SystemCaptureFactory final : public CaptureFactory {
public:
    explicit SystemCaptureFactory(Executor& executor) : executor_(executor) {}

    std::unique_ptr<AudioCapture> openDevice(const std::string& uid,
                                             const std::optional<std::vector<int>>& channels,
                                             const std::optional<std::filesystem::path>& file,
                                             TakeFormat format) override;
    std::unique_ptr<AudioCapture> openSource(const SourceRef& source, std::optional<std::int32_t> pid,
                                             const std::optional<std::vector<int>>& channels,
                                             const std::optional<std::filesystem::path>& file,
                                             TakeFormat format) override;

private:
    Executor& executor_;
};

} // namespace tolvane
