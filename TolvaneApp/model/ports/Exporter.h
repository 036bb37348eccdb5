#pragma once

#include "takes/ExportFormat.h"

#include <filesystem>
#include <functional>

namespace tolvane {

/** Turns take files into copies (the core's TakeExporter). */
class Exporter {
public:
    virtual ~Exporter() = default;

    /**
        Writes the take to `destination` in the format through a temporary file, replacing a file
        already there; `progress` receives the finished fraction from 0 to 1 on the exporting thread.
        Blocks; throws CaptureError saying what failed, leaving no partial file and the take untouched.
    */
    virtual void exportTake(const std::filesystem::path& take, const std::filesystem::path& destination,
                            ExportFormat format, std::function<void(double)> progress) = 0;
    /** The file opens as audio and holds AAC; false also when it does not open. */
    virtual bool isAAC(const std::filesystem::path& file) = 0;
};

} // namespace tolvane
