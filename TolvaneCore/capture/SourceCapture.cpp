/*
 * Opens one source as a Capture: a device directly by its ID, or an application through a
 * ProcessTap built for its running process. For an application the process is looked up by the
 * given pid, then by the source's ID, then by that ID read as a decimal pid. stop() and the
 * destructor both end the capture before the tap, so the aggregate device outlives the audio
 * flowing through it.
 */
#include "capture/SourceCapture.h"

#include "capture/CaptureError.h"
#include "sources/AudioProcesses.h"
#include "support/IntegerText.h"

#include <cstdint>

namespace tolvane {
namespace {

/** A decimal 32-bit integer with an optional sign and digits only; anything else gives none. */
std::optional<std::int32_t> decimalPID(const std::string& text) {
    const auto value = IntegerText::parse(text);
    // Values outside the 32-bit range give none rather than being truncated; "3000000000" gives
    // none.
    if (!value || *value < INT32_MIN || *value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<AudioProcess> runningProcess(const SourceRef& source, std::optional<std::int32_t> pid) {
    // A pid that names no running process falls through to the identifier lookups instead of
    // failing.
    if (pid)
        if (auto process = AudioProcesses::process(*pid))
            return process;
    if (auto process = AudioProcesses::process(source.id))
        return process;
    // Finds a source whose ID is a pid written as text, such as "512", when no process has that
    // identifier.
    if (const auto number = decimalPID(source.id))
        return AudioProcesses::process(*number);
    return std::nullopt;
}

} // namespace

SourceCapture::SourceCapture(const SourceRef& source, std::optional<std::int32_t> pid,
                             std::optional<std::vector<int>> channels,
                             std::optional<std::filesystem::path> fileURL, TakeFormat format,
                             Executor& executor, std::optional<std::uint64_t> dataBytes) {
    // A device needs no tap, and its name comes from the opened capture's device.
    if (source.kind == SourceRef::Kind::device) {
        capture_ = std::make_unique<Capture>(source.id, std::move(channels), std::move(fileURL), format,
                                             executor, dataBytes);
        name_ = capture_->device().name;
        return;
    }
    const auto process = runningProcess(source, pid);
    if (!process)
        throw CaptureError(source.id + " is not running");
    tap_ = std::make_unique<ProcessTap>(process->pid, ProcessTap::Scope::automatic);
    name_ = tap_->process().name;
    // A capture that fails to open leaves the tap to close here, aggregate first.
    capture_ = std::make_unique<Capture>(*tap_, std::move(channels), std::move(fileURL), format, executor,
                                         dataBytes);
}

// Members are destroyed in reverse declaration order, which would end tap_ before capture_;
// resetting capture_ first keeps the aggregate alive until the capture is gone.
SourceCapture::~SourceCapture() {
    capture_.reset();
    tap_.reset();
}

CaptureStats SourceCapture::stop() {
    const CaptureStats stats = capture_->stop();
    // After this close(), the ProcessTap's own destructor later finds both IDs reset and does
    // nothing.
    if (tap_)
        tap_->close();
    return stats;
}

} // namespace tolvane
