#include "RecorderTool.h"

#include "SourceLookup.h"
#include "StopSignals.h"
#include "recorder/RecorderStateStore.h"
#include "recorder/TolvanePaths.h"
#include "sources/AudioProcesses.h"
#include "support/Clock.h"
#include "support/Decibels.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tolvane {
namespace {

// The application tries the lock for an instant every half second; a start that meets such a try
// waits it out.
constexpr auto lockRetryFor = std::chrono::seconds(2);
constexpr auto lockRetryEvery = std::chrono::milliseconds(20);
constexpr double checkEvery = 1.0;
// Only the application's poll reads the state, to see that the take grows: the first second's
// figures at once, then every fifth check. Each rewrite makes and removes a file.
constexpr std::int64_t publishEveryChecks = 5;
constexpr double bytesPerSample = 3; // 24-bit takes

std::optional<std::uint64_t> byteSetting(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    const std::string_view value = text;
    std::uint64_t bytes = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
    if (error != std::errc() || end != value.data() + value.size())
        throw ToolArguments::Error(std::string(name) + " is not a whole number of bytes: \"" + text + "\"");
    return bytes;
}

std::optional<RecorderLock> takeLockRetrying() {
    const auto giveUp = std::chrono::steady_clock::now() + lockRetryFor;
    for (;;) {
        if (auto lock = RecorderLock::take(TolvanePaths::lockFile()))
            return lock;
        if (std::chrono::steady_clock::now() >= giveUp)
            return std::nullopt;
        std::this_thread::sleep_for(lockRetryEvery);
    }
}

std::optional<std::uint64_t> freeBytes(const std::filesystem::path& folder) {
    struct statvfs facts {};
    if (::statvfs(folder.c_str(), &facts) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(facts.f_bavail) * facts.f_frsize;
}

/**
    Makes `folder` with the parents it lacks; the outermost one it made, so that a take that never
    starts can take them away again.
*/
std::optional<std::filesystem::path> makeFolder(const std::filesystem::path& folder) {
    std::optional<std::filesystem::path> outermost;
    std::error_code error;
    for (auto path = folder; !std::filesystem::exists(path, error) && path.has_relative_path();
         path = path.parent_path())
        outermost = path;
    std::filesystem::create_directories(folder);
    return outermost;
}

/** Takes away `folder` and its parents up to `outermost`, as long as they are empty. */
void removeEmptyFolders(std::filesystem::path folder, const std::filesystem::path& outermost) {
    std::error_code error;
    while (std::filesystem::remove(folder, error) && folder != outermost && folder.has_relative_path())
        folder = folder.parent_path();
}

/**
    The take's file: the one asked for, or a new name in the default takes folder; `made` names
    the outermost folder made for it.
*/
std::filesystem::path takePath(const ToolArguments& arguments, std::optional<std::filesystem::path>& made) {
    if (arguments.out) {
        // Said plainly here; the exclusive creation of the file is what guarantees it.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(*arguments.out, error)))
            throw std::runtime_error(arguments.out->string() +
                                     " exists already; a take never overwrites a file");
        return *arguments.out;
    }
    const auto folder = TolvanePaths::takes();
    made = makeFolder(folder);
    return TolvanePaths::newTakeURL(arguments.format, std::chrono::system_clock::now(), folder);
}

void printSummary(const RecorderState& state) {
    const CaptureStats& stats = *state.stats;
    std::printf("take: %s\n", state.path.c_str());
    std::printf("  ended: %s\n", state.endedBecause ? state.endedBecause->c_str() : "on request");
    std::printf("  %.1f s: %lld frames of %lld channels at %.0f Hz", stats.seconds(),
                static_cast<long long>(stats.frames), static_cast<long long>(stats.channels),
                stats.sampleRate);
    if (stats.fileFrames)
        std::printf(", %lld in the file", static_cast<long long>(*stats.fileFrames));
    std::printf(
        "\n  peak %.1f dB, %lld gaps losing %lld frames, %lld failed writes, %lld unusable callbacks\n",
        stats.peakDB(), static_cast<long long>(stats.discontinuities),
        static_cast<long long>(stats.lostFrames), static_cast<long long>(stats.writeErrors.value_or(0)),
        static_cast<long long>(stats.droppedCallbacks.value_or(0)));
    std::fflush(stdout);
}

} // namespace

RecorderTool::Limits RecorderTool::Limits::fromEnvironment() {
    Limits limits;
    if (const auto cap = byteSetting("TOLVANE_TEST_WAV_LIMIT_BYTES"))
        limits.wavDataBytes = cap;
    if (const auto floor = byteSetting("TOLVANE_TEST_FREE_SPACE_FLOOR_BYTES"))
        limits.freeSpaceFloor = std::max(limits.freeSpaceFloor, *floor);
    return limits;
}

RecorderTool::RecorderTool(ToolArguments arguments, Limits limits)
    : arguments_(std::move(arguments)), limits_(limits), ended_(::eventfd(0, EFD_CLOEXEC)) {
    if (!ended_)
        throw std::system_error(errno, std::generic_category(), "cannot make an event descriptor");
}

RecorderTool::~RecorderTool() = default;

int RecorderTool::run(StopSignals& signals) {
    // Before anything is made, the lock file included: a run that finds nothing to record leaves
    // no trace.
    try {
        source_ = SourceLookup::find(arguments_.source);
    } catch (const SourceLookup::NotFound& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    lock_ = takeLockRetrying();
    if (!lock_) {
        std::fputs("another recorder is already running\n", stderr);
        return 1;
    }
    loop_.post([this] { begin(); });
    pollfd watched[] = {{signals.descriptor(), POLLIN, 0}, {ended_.get(), POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "cannot wait for the take's end");
        }
        if (watched[1].revents != 0)
            break;
        if (watched[0].revents != 0 && signals.take() != 0)
            loop_.post([this] { finish(std::nullopt); });
    }
    // Only now, with last-take.json written: a free lock tells the application the take is over.
    lock_.reset();
    return status_.load();
}

void RecorderTool::begin() {
    try {
        const auto path = takePath(arguments_, madeFolder_);
        const SourceRef& source = *source_;
        const auto dataBytes = arguments_.format == TakeFormat::wav ? limits_.wavDataBytes : std::nullopt;
        capture_ = std::make_unique<SourceCapture>(source, std::nullopt, arguments_.channels, path,
                                                   arguments_.format, loop_, dataBytes);
        Capture& capture = capture_->capture();
        // Posted, not run in place: the end releases the capture whose check is calling.
        capture.onDeviceLost = [this] {
            const ProcessTap* tap = capture_ ? capture_->tap() : nullptr;
            const bool quit = tap && !AudioProcesses::process(tap->process().pid);
            loop_.post([this, quit] { finish(quit ? "source-quit" : "device-lost"); });
        };
        capture.onRateChanged = [this] { loop_.post([this] { finish("rate-changed"); }); };
        capture.start();
        sleepGuard_ = SleepGuard::create("recording " + path.filename().string());

        const std::vector<std::int64_t> channels(capture.channels().begin(), capture.channels().end());
        state_ = RecorderState(static_cast<std::int32_t>(::getpid()), path.string(), source.description(),
                               capture_->name(), channels, arguments_.format,
                               std::chrono::system_clock::now(), capture.stats());
        RecorderStateStore::write(state_, TolvanePaths::stateFile());
    } catch (const std::exception& error) {
        fail(error.what());
        return;
    }
    lastGrowth_ = SystemClock::shared().monotonicSeconds();
    ticks_ = loop_.repeating(checkEvery, [this] { tick(); });
    std::printf("recording %s (%s) into %s\n", state_.deviceName.c_str(), state_.deviceUID.c_str(),
                state_.path.c_str());
    std::fflush(stdout);
}

void RecorderTool::tick() {
    if (finished_)
        return;
    const CaptureStats stats = capture_->capture().stats();
    if (auto reason = endReason(stats)) {
        finish(std::move(reason));
        return;
    }
    state_.stats = stats;
    if (checks_++ % publishEveryChecks != 0)
        return;
    try {
        // Only the application's poll reads these; after a power cut nobody needs the last one.
        RecorderStateStore::write(state_, TolvanePaths::stateFile(), FileIO::Durability::atomicOnly);
    } catch (const std::exception& error) {
        // The take goes on; the application keeps the statistics it saw last. Said once, not at every
        // rewrite.
        if (!std::exchange(toldUpdateFailure_, true))
            std::fprintf(stderr, "cannot update the recorder state: %s\n", error.what());
    }
}

std::optional<std::string> RecorderTool::endReason(const CaptureStats& stats) {
    const double now = SystemClock::shared().monotonicSeconds();
    if (stats.frames != lastFrames_) {
        lastFrames_ = stats.frames;
        lastGrowth_ = now;
    }
    if (now - lastGrowth_ >= limits_.stallSeconds)
        return "input-stalled";
    if (capture_->capture().fileLimitReached())
        return "wav-limit";
    // Checked before the disk is full, so the take file can still be closed whole.
    const auto available = freeBytes(std::filesystem::path(state_.path).parent_path());
    if (available && *available < freeSpaceFloor())
        return "disk-full";
    return std::nullopt;
}

std::uint64_t RecorderTool::freeSpaceFloor() const {
    const Capture& capture = capture_->capture();
    const double bytesPerSecond =
        capture.sampleRate() * static_cast<double>(capture.channels().size()) * bytesPerSample;
    return std::max(limits_.freeSpaceFloor,
                    static_cast<std::uint64_t>(limits_.freeSpaceSeconds * bytesPerSecond));
}

void RecorderTool::finish(std::optional<std::string> endedBecause) {
    if (finished_)
        return;
    finished_ = true;
    ticks_.cancel();
    state_.stats = capture_->stop();
    state_.endedBecause = std::move(endedBecause);
    capture_.reset();
    sleepGuard_.reset();
    int status = 0;
    try {
        RecorderStateStore::write(state_, TolvanePaths::lastTakeFile());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot write the take's final state: %s\n", error.what());
        status = 1;
    }
    printSummary(state_);
    end(status);
}

void RecorderTool::fail(const std::string& reason) {
    finished_ = true;
    if (capture_) {
        capture_->stop();
        const auto file = capture_->capture().fileURL();
        capture_.reset();
        // The take never started: the file was made exclusively a moment ago and nobody was told
        // of it, so it goes rather than lie in the takes folder as an empty take.
        std::error_code ignored;
        if (file)
            std::filesystem::remove(*file, ignored);
    }
    if (madeFolder_)
        removeEmptyFolders(TolvanePaths::takes(), *madeFolder_);
    sleepGuard_.reset();
    std::fprintf(stderr, "%s\n", reason.c_str());
    end(1);
}

void RecorderTool::end(int status) {
    status_.store(status);
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(ended_.get(), &one, sizeof one);
}

} // namespace tolvane
