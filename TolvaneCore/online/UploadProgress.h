#pragma once

#include <cstdint>
#include <functional>

namespace tolvane {

/**
    Passes an upload's progress on as the fraction of the body sent so far. Called on the sending
    thread, not the executor's: the caller's `report` hands the value on itself. A plain value.
*/
struct UploadProgress {
    std::function<void(double fraction)> report;

    /** `totalBytesSent` / `totalBytesExpectedToSend`, unclamped; nothing while the total is below 1. */
    void didSendBodyData(std::int64_t totalBytesSent, std::int64_t totalBytesExpectedToSend) const {
        if (totalBytesExpectedToSend >= 1 && report)
            report(static_cast<double>(totalBytesSent) / static_cast<double>(totalBytesExpectedToSend));
    }
};

} // namespace tolvane
