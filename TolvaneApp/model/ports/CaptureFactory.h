#pragma once

#include "model/ports/AudioCapture.h"
#include "platform/files/TakeFormat.h"
#include "sources/SourceRef.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    Opens captures without starting them (the core's Capture and SourceCapture). Channels are
    1-based, none meaning the capture's default channels; without a file nothing is written. Both
    throw CaptureError when the device or application cannot be opened. Called on the executor.
*/
class CaptureFactory {
public:
    virtual ~CaptureFactory() = default;

    /** One input device by its UID. */
    virtual std::unique_ptr<AudioCapture> openDevice(const std::string& uid,
                                                     const std::optional<std::vector<int>>& channels,
                                                     const std::optional<std::filesystem::path>& file,
                                                     TakeFormat format) = 0;
    /** A device directly, or an application through a tap of its output. */
    virtual std::unique_ptr<AudioCapture> openSource(const SourceRef& source, std::optional<std::int32_t> pid,
                                                     const std::optional<std::vector<int>>& channels,
                                                     const std::optional<std::filesystem::path>& file,
                                                     TakeFormat format) = 0;
};

} // namespace tolvane
