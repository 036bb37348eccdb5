#pragma once

#include "capture/Capture.h"
#include "capture/CaptureStats.h"
#include "capture/ProcessTap.h"
#include "platform/files/TakeFormat.h"
#include "sources/SourceRef.h"
#include "support/Executor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    One source, a device or an application, opened as a Capture: an application's sound comes
    through a ProcessTap made for it. Opening does not start: the caller starts capture() and reads
    it. stop() stops the capture, then closes the tap; ending the object without stop() ends the
    capture first and the tap after it, so the aggregate device never goes while audio still runs
    through it. Owner's thread only, like Capture. Not copyable.
*/
class SourceCapture {
public:
    /**
        Opens `source`. For an application the process is the one with `pid` when given and known,
        else the best with the source's identifier, else the identifier read as a decimal pid.
        `dataBytes` caps the take file's sample data as Capture's does. Throws CaptureError.
    */
    SourceCapture(const SourceRef& source, std::optional<std::int32_t> pid,
                  std::optional<std::vector<int>> channels, std::optional<std::filesystem::path> fileURL,
                  TakeFormat format, Executor& executor,
                  std::optional<std::uint64_t> dataBytes = std::nullopt);
    ~SourceCapture();
    SourceCapture(const SourceCapture&) = delete;
    SourceCapture& operator=(const SourceCapture&) = delete;

    /** Stops the capture, then closes the tap; gives the capture's statistics. */
    CaptureStats stop();

    Capture& capture() { return *capture_; }
    const Capture& capture() const { return *capture_; }
    /** The device's name, or the application's. */
    const std::string& name() const { return name_; }
    /** Present for an application. */
    const ProcessTap* tap() const { return tap_.get(); }

private:
    std::unique_ptr<Capture> capture_;
    std::string name_;
    std::unique_ptr<ProcessTap> tap_;
};

} // namespace tolvane
