/*
 * Keeps each take's analysis in a JSON file named by take name, byte size and format version, and
 * scans the take only when no readable file exists. A scan's overview is stored too, but only at
 * an empty path.
 */
#include "takes/TakeAnalysisCache.h"

#include "recorder/TolvanePaths.h"

#include <string>

namespace tolvane {
namespace {

// This is the same count TakeOverview::load computes with, so an overview stored from a scan has
// the same slices.
constexpr std::int64_t overviewSlices = 600;

} // namespace

std::filesystem::path TakeAnalysisCache::cacheFolder() {
    return TolvanePaths::support() / "Analyses";
}

std::filesystem::path TakeAnalysisCache::cacheURL(const Take& take, const std::filesystem::path& folder) {
    return folder / (take.name() + "-" + std::to_string(take.bytes) + "-v" +
                     std::to_string(TakeAnalysis::version) + ".json");
}

TakeAnalysis TakeAnalysisCache::load(const Take& take, std::stop_token stop,
                                     const CacheFile::DroppedWrite& dropped) {
    const auto url = cacheURL(take, cacheFolder());
    if (auto cached = CacheFile::read<TakeAnalysis>(url))
        return std::move(*cached);
    auto result = TakeScanner::analyze(take.url, TakeAnalysis::Options(), overviewSlices, std::move(stop));
    save(result, take, url, dropped);
    return std::move(result.analysis);
}

void TakeAnalysisCache::save(const TakeScanner::Result& result, const Take& take,
                             const std::filesystem::path& url,
                             const CacheFile::DroppedWrite& dropped) noexcept {
    CacheFile::write(url, result.analysis, dropped);
    const auto overviewURL = TakeOverview::cacheURL(take, TakeOverview::cacheFolder());
    std::error_code error;
    // symlink_status does not follow links, so only a path with nothing at it gets the overview; a
    // file or link already there, dangling or not, is kept.
    const auto existing = std::filesystem::symlink_status(overviewURL, error);
    if (existing.type() == std::filesystem::file_type::not_found)
        TakeOverview::store(result.overview, overviewURL, dropped);
}

} // namespace tolvane
