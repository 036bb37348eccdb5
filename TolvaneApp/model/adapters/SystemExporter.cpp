/*
 * Forwards export and AAC detection unchanged to the core's static TakeExporter, so each call
 * blocks on the caller's thread and lets whatever TakeExporter throws pass through.
 */
#include "model/adapters/SystemExporter.h"

#include "takes/TakeExporter.h"

namespace tolvane {

void SystemExporter::exportTake(const std::filesystem::path& take, const std::filesystem::path& destination,
                                ExportFormat format, std::function<void(double)> progress) {
    TakeExporter::exportTake(take, destination, format, progress);
}

bool SystemExporter::isAAC(const std::filesystem::path& file) {
    return TakeExporter::isAAC(file);
}

} // namespace tolvane
