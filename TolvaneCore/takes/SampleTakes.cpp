/*
 * Generates sample take files entirely from a plan. Each file uses one SplitMix64 seeded with the
 * plan's seed: layOut draws the per-second levels first, then synthesize goes on drawing from the
 * same generator for every frame. The same calls in the same order therefore give the same file.
 * clippedRanges places runs of full-scale frames at fixed fractions of the take. writeOne writes
 * one file through an OutputFile and a SoundFileWriter, and write names and dates each file from
 * the plan's start in the given zone.
 */
#include "takes/SampleTakes.h"

#include "capture/CaptureError.h"
#include "platform/files/FileDates.h"
#include "platform/files/SoundFileWriter.h"
#include "recorder/TolvanePaths.h"
#include "support/OutputFile.h"
#include "support/RandomDraw.h"
#include "support/SplitMix64.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tolvane {
namespace {

// With the rate at 1000, a second is 1000 frames, and one second of interleaved stereo is 2000
// samples.
constexpr auto framesPerSecond = static_cast<std::int64_t>(SampleTakes::rate);
constexpr int channels = 2;
// The k-th planned place sits at (k × 0.27 + 0.22) of the take: from k = 3 on that is past its end.
constexpr std::int64_t placesInside = 3;

// Each call advances `random`, so adding, removing or reordering a draw changes every value drawn
// after it.
double draw(SplitMix64& random) {
    return RandomDraw::unit(random);
}

// Truncates toward zero, as in trunc(2.9) = 2.
std::int64_t whole(double value) {
    return static_cast<std::int64_t>(std::trunc(value));
}

/** Lays out tracks, breakdowns and gaps over `seconds` seconds, drawing from `random` in the set order. */
SampleTakes::Layout layOut(SplitMix64& random, std::int64_t seconds) {
    SampleTakes::Layout layout;
    auto& levels = layout.laidOut;
    // One level per second. The tracks and gaps that follow cover every second up to `seconds`.
    levels.assign(static_cast<std::size_t>(seconds), 0.0);
    // The base level carries over from track to track, so levels drift instead of jumping.
    double base = 0.72;
    std::int64_t pos = 0;
    while (pos < seconds) {
        SampleTakes::Track track;
        track.start = pos;
        // 120 plus up to 120 seconds: a draw of 0.5 gives a 180-second track.
        const std::int64_t length = 120 + whole(draw(random) * 120);
        track.length = length;
        // Moves the base by up to ±0.1 and keeps it within 0.56 to 0.84. For example, 0.72 with a
        // draw of 0.9 becomes 0.80.
        base = std::clamp(base + (draw(random) - 0.5) * 0.2, 0.56, 0.84);
        track.base = base;
        const std::int64_t end = pos + length;
        // The last track may run past the take. Its `length` keeps the full drawn value, but
        // levels are written only up to `seconds`.
        const std::int64_t stop = std::min(end, seconds);
        const double period = draw(random) * 40 + 30;
        const double phase = 2 * draw(random) * std::numbers::pi;

        double gain = 1;
        for (std::int64_t t = pos; t < stop; ++t) {
            // The gain is redrawn every 8 seconds of the track, between 0.8 and 1.0.
            if ((t - pos) % 8 == 0)
                gain = draw(random) * 0.2 + 0.8;
            const double jitter = draw(random) * 0.05 + 0.95;
            // The base times a sine ripple of ±7% around 0.93, with a period of 30 to 70 seconds.
            // This is then scaled by the gain and by a jitter between 0.95 and 1.0.
            levels[static_cast<std::size_t>(t)] =
                base *
                (std::sin(phase + (static_cast<double>(t) * 2 * std::numbers::pi) / period) * 0.07 + 0.93) *
                gain * jitter;
        }

        // About 35% of tracks get a breakdown of 2 to 4 seconds at 0.55 of the level. Its start
        // falls within `length - 4` seconds of the track's start, which can lie past the take's
        // end; the loop stops at `seconds`.
        if (draw(random) < 0.35) {
            const std::int64_t breakStart = pos + whole(draw(random) * static_cast<double>(length - 4));
            const std::int64_t breakLength = whole(draw(random) * 3) + 2;
            track.breakdown = {breakStart, breakLength};
            for (std::int64_t t = breakStart; t < std::min(breakStart + breakLength, seconds); ++t)
                levels[static_cast<std::size_t>(t)] *= 0.55;
        }

        pos = end;
        // A gap is drawn only after a track that ends inside the take. It lasts 20 plus up to 20
        // seconds at levels of 0.3 to 0.42, and the next track starts after it.
        if (end < seconds && draw(random) < 0.45) {
            const std::int64_t gap = whole(draw(random) * 20) + 20;
            track.gap = gap;
            for (std::int64_t t = end; t < std::min(end + gap, seconds); ++t)
                levels[static_cast<std::size_t>(t)] = draw(random) * 0.12 + 0.3;
            pos = end + gap;
        }
        layout.tracks.push_back(track);
    }

    // `laidOut` keeps the levels before the fades, and `levels` gets the fades.
    layout.levels = levels;
    // The fade-in rises from 0.3 to 1 over the first 90 seconds: second 45 is scaled by 0.65.
    for (std::int64_t t = 0; t < std::min<std::int64_t>(seconds, 90); ++t)
        layout.levels[static_cast<std::size_t>(t)] *= (static_cast<double>(t) * 0.7) / 90 + 0.3;
    // The fade-out scales the last 120 seconds by the time left over 120, never below 0.15: 60
    // seconds before the end this gives 0.5. In a take of 120 seconds or less, the fade-out covers
    // every second and overlaps the fade-in.
    for (std::int64_t t = std::max<std::int64_t>(seconds, 120) - 120; t < seconds; ++t)
        layout.levels[static_cast<std::size_t>(t)] *= std::max(static_cast<double>(seconds - t) / 120, 0.15);
    return layout;
}

/** The sample of one frame: full scale is +32767, and −1 too gives −32767. */
std::int16_t sample(double x) {
    // Values of 1 or more give 32767. Values below −1 are first raised to −1, and the rest
    // truncate toward zero: 0.5 gives 16383.
    if (x >= 1.0)
        return 32767;
    return static_cast<std::int16_t>(std::trunc(std::max(x, -1.0) * 32767));
}

/** Synthesizes the take second by second into `writer`, drawing on from `random`. */
void synthesize(SplitMix64& random, const std::vector<double>& levels,
                const std::vector<std::pair<std::int64_t, std::int64_t>>& clipped, SoundFileWriter& writer) {
    // A percussive decay that starts afresh every half second.
    static const auto decay = [] {
        // A 500-frame envelope, that is half a second at 1000 frames per second. It falls as
        // exp(−14·i/500), to about e^−7 by its middle.
        std::array<double, 500> values{};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = std::exp((static_cast<double>(i) / 500) * -14);
        return values;
    }();
    // One second of interleaved frames, refilled and written for each second of levels.
    std::array<std::int16_t, framesPerSecond * channels> buffer{};
    for (std::size_t t = 0; t < levels.size(); ++t) {
        const double level = levels[t];
        for (std::int64_t i = 0; i < framesPerSecond; ++i) {
            const std::int64_t frame = static_cast<std::int64_t>(t) * framesPerSecond + i;
            const double e = decay[static_cast<std::size_t>(i % 500)];
            // The sign alternates every frame, so the signal is a square wave whose height is the
            // level times the envelope, plus up to 7% noise.
            const double sign = i % 2 == 0 ? 1 : -1;
            double x = sign * (level * (e * 0.75 + 0.25)) + sign * (level * draw(random) * 0.07);
            // Inside a clipped range, frames whose index mod 7 is below 3 are set to exactly ±1,
            // which `sample` turns into ±32767.
            if (i % 7 < 3 && std::ranges::any_of(clipped, [&](const auto& range) {
                    return frame >= range.first && frame < range.second;
                }))
                x = sign;
            // Both channels get the same sample.
            buffer[static_cast<std::size_t>(i * channels)] =
                buffer[static_cast<std::size_t>(i * channels + 1)] = sample(x);
        }
        writer.write(buffer.data(), framesPerSecond);
    }
}

void writeOne(const SampleTakes::Plan& plan, const std::filesystem::path& file, SystemTime start) {
    const std::string name = file.filename().string();
    const auto cannotCreate = [&](const char* why) {
        return CaptureError("cannot create " + name + ": " + why);
    };
    // Written beside its place and renamed there: in a folder others write to, a link at the take's
    // name is replaced, never written through.
    std::optional<OutputFile> output;
    std::optional<SoundFileWriter> writer;
    try {
        // A failure to create either the OutputFile or the writer is reported as a CaptureError
        // that names the file.
        output.emplace(file);
        writer.emplace(output->temporary(), SoundFileWriter::Format::caf16, channels, SampleTakes::rate,
                       SoundFileWriter::Existing::replace);
    } catch (const OutputFile::Error& error) {
        throw cannotCreate(error.what());
    } catch (const AudioWriteError& error) {
        throw cannotCreate(error.what());
    }
    try {
        // Seeded exactly as in layout(), so layout(plan) describes the levels of the written file.
        SplitMix64 random(plan.seed);
        const auto layout = layOut(random, std::max<std::int64_t>(plan.seconds, 0));
        synthesize(random, layout.levels, SampleTakes::clippedRanges(plan), *writer);
        writer->finish();
    } catch (const AudioWriteError& error) {
        // The writer is closed before the partial file is committed. A commit failure here is
        // dropped so that the write error is the one thrown.
        writer.reset();
        // Like a recorded take, one that failed stays as far as it was written.
        try {
            output->commit();
        } catch (const OutputFile::Error&) {
        }
        throw CaptureError("write error in " + name + ": " + error.what());
    }
    // The writer is closed before the date is set and the file is moved into place.
    writer.reset();
    FileDates::setModified(output->temporary(), start);
    try {
        output->commit();
    } catch (const OutputFile::Error& error) {
        throw cannotCreate(error.what());
    }
}

} // namespace

const std::vector<SampleTakes::Plan>& SampleTakes::standard() {
    // Each plan is start, seconds, clips, seed: 3734 seconds with no clips, 2890 with 3, and 1865
    // with none.
    static const std::vector<Plan> plans{
        {{2026, 9, 25, 22, 10, 4}, 3734, 0, 11},
        {{2026, 9, 23, 20, 35, 41}, 2890, 3, 23},
        {{2026, 9, 19, 21, 5, 17}, 1865, 0, 37},
    };
    return plans;
}

SampleTakes::Layout SampleTakes::layout(const Plan& plan) {
    SplitMix64 random(plan.seed);
    return layOut(random, std::max<std::int64_t>(plan.seconds, 0));
}

std::vector<std::pair<std::int64_t, std::int64_t>> SampleTakes::clippedRanges(const Plan& plan) {
    const std::int64_t frames = std::max<std::int64_t>(plan.seconds, 0) * framesPerSecond;
    // Half the width of each clipped range, one 2400th of the frames, kept between 1 and 250. For
    // 2890 seconds, that is 2,890,000 / 2400 = 1204, clamped to 250.
    const std::int64_t half = std::clamp<std::int64_t>(frames / 2400, 1, 250);
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (std::int64_t k = 0; k < std::min(plan.clips, placesInside); ++k) {
        const std::int64_t part = whole((static_cast<double>(k) * 0.27 + 0.22) * 600);
        // This is the middle of slot `part` of 600 equal slots. For k = 0, part = trunc(0.22 ×
        // 600) = 132, and for 2,890,000 frames the centre is 265 × 2,890,000 / 1200 = 638208. That
        // gives the range [637958, 638458).
        const std::int64_t centre = ((2 * part + 1) * frames) / 1200;
        ranges.emplace_back(centre - half, centre + half);
    }
    return ranges;
}

std::vector<std::filesystem::path> SampleTakes::write(const std::vector<Plan>& plans,
                                                      const std::filesystem::path& folder,
                                                      const TimeZone& timeZone) {
    // The folder and its parents are created before any file; a failure here throws
    // std::filesystem::filesystem_error.
    std::filesystem::create_directories(folder);
    const Calendar calendar(timeZone);
    std::vector<std::filesystem::path> written;
    for (const auto& plan : plans) {
        const auto start = calendar.date(plan.start);
        // A start the calendar cannot date, or cannot turn back into components, stops the writing
        // here. Files already written stay.
        const auto wallClock = start ? calendar.components(*start) : std::nullopt;
        if (!wallClock)
            throw CaptureError("the sample take has no valid date");
        const auto file = folder / TolvanePaths::takeFileName(TakeFormat::caf, *wallClock);
        writeOne(plan, file, *start);
        written.push_back(file);
    }
    return written;
}

} // namespace tolvane
