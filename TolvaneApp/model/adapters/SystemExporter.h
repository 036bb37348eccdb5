#pragma once

#include "model/ports/Exporter.h"

namespace tolvane {

/**
    The core's TakeExporter for the model: each export runs on the calling thread (the background
    runner), a long AAC take encoded in segments on several threads, and reports its progress there.
    Stateless; any thread.
*/
class SystemExporter final : public Exporter {
public:
    void exportTake(const std::filesystem::path& take, const std::filesystem::path& destination,
                    ExportFormat format, std::function<void(double)> progress) override;
    bool isAAC(const std::filesystem::path& file) override;
};

} // namespace tolvane
