/*
 * Reduces a take to a fixed number of slices, each holding its largest sample magnitude across
 * channels and whether it reached the clip level, and caches the result as JSON by take name and
 * size. Builder takes the audio in ordered chunks of any size, and finish caps the peaks at 1.
 * compute feeds the Builder from a PCM reader, and load tries the cache before computing and
 * storing.
 */
#include "takes/TakeOverview.h"

#include "platform/files/PcmReader.h"
#include "recorder/TolvanePaths.h"
#include "support/VectorMath.h"

#include <algorithm>
#include <string>

namespace tolvane {
namespace {

constexpr std::int64_t readFrames = 65536;
constexpr std::int64_t defaultSlices = 600;

/** floor(a × b ÷ c) for non-negative a, b and positive c, without overflow. */
std::int64_t scaled(std::int64_t a, std::int64_t b, std::int64_t c) {
    // The 128-bit product keeps a frame index times a slice count exact beyond the range of 64
    // bits.
    return static_cast<std::int64_t>(static_cast<__int128>(a) * b / c);
}

} // namespace

// A total below one counts as one frame, and the slices never outnumber the frames, so every slice
// spans at least one frame.
TakeOverview::Builder::Builder(std::int64_t total, std::int64_t slices)
    : total_(std::max<std::int64_t>(total, 1)), slices_(std::clamp<std::int64_t>(slices, 1, total_)),
      peaks_(static_cast<std::size_t>(slices_), 0.0f), clipped_(static_cast<std::size_t>(slices_), false) {}

// Slice s begins at floor(s × total ÷ slices): with 1000 frames in 3 slices the starts are 0, 333,
// 666 and, for s = 3, 1000.
std::int64_t TakeOverview::Builder::sliceStart(std::int64_t s) const {
    return scaled(s, total_, slices_);
}

void TakeOverview::Builder::add(const float* const* channels, std::int64_t channelCount,
                                std::int64_t frames) {
    if (frames <= 0)
        return;
    // frame_ advances by every chunk, so chunks must arrive in order; frames past the total are
    // ignored.
    const std::int64_t start = frame_;
    const std::int64_t end = frame_ + frames;
    frame_ = end;
    if (start >= total_)
        return;
    // Starts at the slice holding the chunk's first frame or the one before it. With 10 frames in
    // 3 slices (starts 0, 3, 6), a chunk at frame 6 gives slice 1, which ends at 6, so lo equals
    // hi and only slice 2 gets samples.
    for (std::int64_t s = scaled(start, slices_, total_); s < slices_; ++s) {
        const std::int64_t a = sliceStart(s);
        if (a >= end)
            break;
        const std::int64_t b = sliceStart(s + 1);
        const std::int64_t lo = std::max(a, start);
        const std::int64_t hi = std::min(end, b);
        for (std::int64_t c = 0; c < channelCount && lo < hi; ++c) {
            const float* part = channels[c] + (lo - start);
            const float m = VectorMath::largestMagnitude(part, hi - lo);
            auto& peak = peaks_[static_cast<std::size_t>(s)];
            if (peak <= m)
                peak = m;
            // Clipped samples are counted only in a part whose largest magnitude reaches
            // clipLevel, sparing a second pass over other audio.
            if (m >= clipLevel) {
                clipped_[static_cast<std::size_t>(s)] = true;
                clippedSamples_ += VectorMath::countAtOrAbove(part, hi - lo, clipLevel);
            }
        }
        // A chunk that ends inside this slice leaves the rest of the slice to the next chunk.
        if (end < b)
            break;
    }
}

TakeOverview TakeOverview::Builder::finish() const {
    TakeOverview overview;
    overview.peaks.reserve(peaks_.size());
    for (const float peak : peaks_)
        overview.peaks.push_back(std::min(peak, 1.0f));
    for (std::size_t i = 0; i < clipped_.size(); ++i)
        if (clipped_[i])
            overview.clips.push_back(static_cast<std::int64_t>(i));
    overview.clippedSamples = clippedSamples_;
    return overview;
}

TakeOverview TakeOverview::compute(const std::filesystem::path& url, std::int64_t slices) {
    PcmReader reader(url);
    const auto& facts = reader.facts();
    // At least one frame, so an empty take still gets buffers.
    const auto capacity = std::clamp<std::int64_t>(facts.frames, 1, readFrames);
    std::vector<std::vector<float>> buffers(static_cast<std::size_t>(facts.channels),
                                            std::vector<float>(static_cast<std::size_t>(capacity)));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back(buffer.data());

    // For an empty take the Builder yields one slice with a peak of 0.
    Builder builder(facts.frames, slices);
    for (std::int64_t read = 0; read < facts.frames;) {
        const auto n = reader.read(pointers.data(), std::min(capacity, facts.frames - read));
        // If the reader stops before the stated length, the slices past that point keep a peak of
        // 0.
        if (n == 0)
            break;
        builder.add(pointers.data(), facts.channels, n);
        read += n;
    }
    return builder.finish();
}

std::filesystem::path TakeOverview::cacheFolder() {
    return TolvanePaths::support() / "Overviews";
}

std::filesystem::path TakeOverview::cacheURL(const Take& take, const std::filesystem::path& folder) {
    return folder / (take.name() + "-" + std::to_string(take.bytes) + ".json");
}

void TakeOverview::store(const TakeOverview& overview, const std::filesystem::path& url,
                         const CacheFile::DroppedWrite& dropped) noexcept {
    CacheFile::write(url, overview, dropped);
}

TakeOverview TakeOverview::load(const Take& take, const CacheFile::DroppedWrite& dropped) {
    const auto url = cacheURL(take, cacheFolder());
    if (auto cached = CacheFile::read<TakeOverview>(url))
        return std::move(*cached);
    auto overview = compute(take.url, defaultSlices);
    store(overview, url, dropped);
    return overview;
}

void to_json(JsonValue& json, const TakeOverview& overview) {
    JsonValue out = JsonValue::object();
    auto peaks = JsonValue::array();
    for (const float peak : overview.peaks)
        peaks.push_back(Json::finite32(peak));
    out["peaks"] = std::move(peaks);
    out["clips"] = overview.clips;
    out["clippedSamples"] = overview.clippedSamples;
    json = std::move(out);
}

void from_json(const JsonValue& json, TakeOverview& overview) {
    Json::object(json, "overview");
    // The JSON is decoded into a fresh value and moved in at the end, so a throw midway leaves
    // overview unchanged.
    TakeOverview read;
    for (const auto& value : Json::array(Json::member(json, "peaks"), "peaks"))
        read.peaks.push_back(Json::asNumber32(value, "peaks"));
    for (const auto& value : Json::array(Json::member(json, "clips"), "clips"))
        read.clips.push_back(Json::asInteger(value, "clips"));
    read.clippedSamples = Json::integer(json, "clippedSamples");
    overview = std::move(read);
}

} // namespace tolvane
