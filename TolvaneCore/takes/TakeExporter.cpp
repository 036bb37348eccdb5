#include "takes/TakeExporter.h"

#include "capture/CaptureError.h"
#include "platform/files/CopyWriter.h"
#include "platform/files/PcmReader.h"
#include "platform/files/SoundFileWriter.h"
#include "platform/media/AacProbe.h"
#include "platform/media/M4aCopyWriter.h"
#include "platform/media/M4aMuxer.h"
#include "support/FileIO.h"
#include "support/TextCase.h"
#include "support/Uuid.h"
#include "takes/ExportCancelled.h"
#include "takes/FormatRefused.h"
#include "takes/ReadAhead.h"
#include "takes/SegmentedAac.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

/** The path with symbolic links resolved and "." and ".." removed, as far as it exists. */
fs::path resolved(const fs::path& path) {
    std::error_code error;
    auto canonical = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : canonical;
}

/** Both paths lead to one file: by name once links are resolved, or by device and inode (a hard link). */
bool sameFile(const fs::path& take, const fs::path& destination) {
    if (resolved(take).native() == resolved(destination).native())
        return true;
    struct stat takeFile {};
    struct stat destinationFile {};
    return ::stat(take.c_str(), &takeFile) == 0 && ::stat(destination.c_str(), &destinationFile) == 0 &&
           takeFile.st_dev == destinationFile.st_dev && takeFile.st_ino == destinationFile.st_ino;
}

/**
    The copy while it is made: a hidden file beside the destination, so the rename that puts it in
    place stays on one file system. Its name ends in neither "caf" nor "wav", so a takes listing of
    the folder never shows it, and stays short whatever the destination is called. Removed unless it
    was renamed into place.
*/
class WorkingFile {
public:
    explicit WorkingFile(const fs::path& destination)
        : path_(destination.parent_path() / (".tolvane-export-" + Uuid::random())) {}
    ~WorkingFile() {
        if (!placed_)
            ::unlink(path_.c_str());
    }
    WorkingFile(const WorkingFile&) = delete;
    WorkingFile& operator=(const WorkingFile&) = delete;

    const fs::path& path() const { return path_; }

    /** Renames the finished copy over `destination` and makes the rename durable. */
    void place(const fs::path& destination) {
        if (::rename(path_.c_str(), destination.c_str()) != 0)
            throw std::system_error(errno, std::generic_category(),
                                    "cannot put the copy at " + destination.string());
        placed_ = true;
        FileIO::syncFolderOf(destination);
    }

private:
    fs::path path_;
    bool placed_ = false;
};

std::unique_ptr<CopyWriter> makeWriter(ExportFormat format, const fs::path& path,
                                       const PcmReader::Facts& facts) {
    const int channels = static_cast<int>(facts.channels);
    switch (format) {
    case ExportFormat::wav:
        return std::make_unique<SoundFileWriter>(path, SoundFileWriter::Format::wav24, channels,
                                                 facts.sampleRate);
    case ExportFormat::flac:
        return std::make_unique<SoundFileWriter>(path, SoundFileWriter::Format::flac24, channels,
                                                 facts.sampleRate);
    case ExportFormat::alac:
        return std::make_unique<M4aCopyWriter>(path, M4aEncoder::Codec::alac, channels, facts.sampleRate);
    case ExportFormat::aac:
        return std::make_unique<M4aCopyWriter>(path, M4aEncoder::Codec::aac, channels, facts.sampleRate);
    }
    throw std::invalid_argument("unknown export format");
}

/** The take read front to back, a chunk ahead of one writer on the caller's thread. */
void exportOnOneThread(PcmReader& take, CopyWriter& writer, const TakeExporter::Progress& progress,
                       const std::stop_token& stop) {
    const auto length = take.facts().frames;
    ReadAhead chunks(take, TakeExporter::chunkFrames);
    std::vector<const float*> channels;
    std::int64_t written = 0;
    for (;;) {
        if (stop.stop_requested())
            throw ExportCancelled();
        const auto n = chunks.next(channels);
        if (n == 0)
            break;
        writer.write(channels.data(), n);
        written += n;
        if (length >= 1 && progress)
            progress(std::min(static_cast<double>(written) / static_cast<double>(length), 1.0));
    }
    writer.finish();
}

/** The take as AAC in segments encoded on several threads (see SegmentedAac). */
void exportInSegments(const PcmReader& take, const fs::path& path, const TakeExporter::Plan& plan,
                      const TakeExporter::Progress& progress, const TakeExporter::Options& options) {
    const auto& facts = take.facts();
    // An encoder of the caller's own describes the stream to the muxer before any worker starts.
    const M4aEncoder stream(M4aEncoder::Codec::aac, static_cast<int>(facts.channels), facts.sampleRate);
    M4aMuxer muxer(path, stream);
    const auto segments = SegmentedAac::split(facts.frames, options.segmentFrames);
    const auto done = [&](std::int64_t frames) {
        if (progress)
            progress(std::min(static_cast<double>(frames) / static_cast<double>(facts.frames), 1.0));
    };
    SegmentedAac::encode(take, segments, plan.threads, muxer, done, options.stop);
    muxer.finish();
}

/** The words the user reads for a copy that could not be written. */
[[noreturn]] void throwWorded(const AudioWriteError& error, ExportFormat format, const std::string& copyName,
                              const PcmReader::Facts& take) {
    switch (error.step) {
    case AudioWriteError::Step::create:
        throw CaptureError("cannot create " + copyName + ": " + error.what());
    case AudioWriteError::Step::format:
        throw FormatRefused(format, take.sampleRate, take.channels);
    case AudioWriteError::Step::write:
        throw CaptureError(std::string("write error: ") + error.what());
    case AudioWriteError::Step::finish:
        break;
    }
    throw CaptureError("cannot finish " + copyName + ": " + error.what());
}

} // namespace

std::string TakeExporter::suggestedName(const fs::path& take, ExportFormat format) {
    auto base = take.stem().string();
    auto extension = take.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    // Apple Lossless shares AAC's extension: beside the AAC copy it needs a name of its own, which
    // already differs from any take's.
    if (format == ExportFormat::alac)
        base += " lossless";
    else if (TextCase::lowercased(extension) == fileExtension(format))
        base += " export";
    return base + "." + std::string(fileExtension(format));
}

bool TakeExporter::isAAC(const fs::path& file) {
    return AacProbe::isAAC(file);
}

TakeExporter::Plan TakeExporter::plan(ExportFormat format, std::int64_t frames, const Options& options) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    if (format != ExportFormat::aac || options.threads == Threads::one || cores < 2)
        return {};
    const auto segments =
        static_cast<std::int64_t>(SegmentedAac::split(frames, options.segmentFrames).size());
    if (segments < 2)
        return {};
    return {segments, static_cast<int>(std::min<std::int64_t>(cores, segments))};
}

void TakeExporter::exportTake(const fs::path& take, const fs::path& destination, ExportFormat format,
                              const Progress& progress, const Options& options) {
    if (sameFile(take, destination))
        throw CaptureError("the export would overwrite the take itself. Choose another name or folder.");
    const auto takeName = take.filename().string();
    const auto copyName = destination.filename().string();

    std::unique_ptr<PcmReader> reader;
    try {
        reader = std::make_unique<PcmReader>(take);
    } catch (const AudioFileError&) {
        throw CaptureError("cannot open " + takeName);
    }
    const auto& facts = reader->facts();
    // Reads would end at once and leave an empty copy that looks like a success.
    if (facts.lengthUnknown)
        throw CaptureError("cannot read the length of " + takeName);
    if (format == ExportFormat::wav && facts.frames * facts.channels * 3 > wavByteLimit)
        throw CaptureError(
            "this take is longer than a WAV file can hold. Export it as FLAC or Apple Lossless.");

    WorkingFile working(destination);
    try {
        if (const auto how = plan(format, facts.frames, options); how.segmented()) {
            exportInSegments(*reader, working.path(), how, progress, options);
        } else {
            const auto writer = makeWriter(format, working.path(), facts);
            exportOnOneThread(*reader, *writer, progress, options.stop);
        }
    } catch (const AudioFileError&) {
        throw CaptureError("read error in " + takeName);
    } catch (const AudioWriteError& error) {
        throwWorded(error, format, copyName, facts);
    }
    working.place(destination);
}

void TakeExporter::exportTake(const fs::path& take, const fs::path& destination, ExportFormat format,
                              const Progress& progress) {
    exportTake(take, destination, format, progress, Options{});
}

} // namespace tolvane
