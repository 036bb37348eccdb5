#pragma once

#include "support/Json.h"
#include "takes/CacheFile.h"
#include "takes/Take.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tolvane {

/**
    The compact shape of a whole take for the takes page: the take cut into slices, each with the
    largest sample magnitude in it, the slices that hold a clipped sample and the number of clipped
    samples. The take scan makes one as a by-product of an analysis; `compute` makes one alone.

    `load` serves a take's overview from the "Overviews" cache in the support folder and computes
    and stores it when the cache has none. `compute` and `load` block for the length of a read of the
    take: callers run them off the main thread. A value is plain and may be shared between threads;
    a Builder belongs to the one computation that feeds it.

    Errors: the reader's AudioFileError reaches the caller; a cache that cannot be read, decoded or
    stored never does.
*/
struct TakeOverview {
    /** A sample counts as clipped at or above this magnitude: the 32-bit float nearest to 0.999. */
    static constexpr float clipLevel = 0.999f;

    std::vector<float> peaks;        ///< one per slice, 0 to 1
    std::vector<std::int64_t> clips; ///< ascending indices of slices holding a clipped sample
    std::int64_t clippedSamples = 0; ///< counted per channel

    bool operator==(const TakeOverview&) const = default;

    /**
        Builds an overview from a stream fed chunk by chunk in file order. The result does not
        depend on how the stream is cut into chunks. Frames past `total` count in no slice.
    */
    class Builder {
    public:
        /** `total` below 1 counts as 1; `slices` is held within [1, total]. */
        Builder(std::int64_t total, std::int64_t slices);

        /** One pointer per channel to `frames` non-interleaved samples: the next chunk. */
        void add(const float* const* channels, std::int64_t channelCount, std::int64_t frames);
        /** The overview of what was added; the builder is left as it was. */
        TakeOverview finish() const;

        std::int64_t total() const { return total_; }
        std::int64_t slices() const { return slices_; }
        std::int64_t frame() const { return frame_; }

    private:
        /** First frame of slice s; 128-bit so that a header's absurd length cannot overflow it. */
        std::int64_t sliceStart(std::int64_t s) const;

        std::int64_t total_ = 1;
        std::int64_t slices_ = 1;
        std::vector<float> peaks_;
        std::vector<bool> clipped_;
        std::int64_t clippedSamples_ = 0;
        std::int64_t frame_ = 0;
    };

    /** Reads the audio file at `url` once; throws AudioFileError. A file ending before its announced
        length leaves its last slices at 0. */
    static TakeOverview compute(const std::filesystem::path& url, std::int64_t slices);
    /**
        The cached overview of `take`, or a fresh one of 600 slices that is then cached; a cache
        write that fails is told to `dropped`.
    */
    static TakeOverview load(const Take& take, const CacheFile::DroppedWrite& dropped = {});
    /** "<take name>-<bytes>.json" in `folder`. */
    static std::filesystem::path cacheURL(const Take& take, const std::filesystem::path& folder);
    /** The "Overviews" folder of the support folder. */
    static std::filesystem::path cacheFolder();
    /** Writes `overview` to `url` atomically, making its folder first; a failure is told to `dropped`. */
    static void store(const TakeOverview& overview, const std::filesystem::path& url,
                      const CacheFile::DroppedWrite& dropped = {}) noexcept;
};

void to_json(JsonValue& json, const TakeOverview& overview);
/** Needs "peaks", "clips" and "clippedSamples"; other keys are ignored. Throws JsonError. */
void from_json(const JsonValue& json, TakeOverview& overview);

} // namespace tolvane
