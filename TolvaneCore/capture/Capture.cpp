/*
 * Records from one input device by registering an IO callback with the audio system. The callback
 * feeds a shared IOState, which can write a take file and gathers meters and counters. The
 * constructor resolves the device and its channels and opens the file. start() creates and starts
 * the IO proc and listens for the device's death and for sample-rate changes. stop() or the
 * destructor tears these down before closing the file. Listeners and posted checks reach the
 * capture only through a shared Guard, which teardown clears under its lock, so work that runs
 * after teardown finds no capture.
 */
#include "capture/Capture.h"

#include "capture/CaptureError.h"
#include "capture/IOState.h"
#include "capture/ProcessTap.h"
#include "platform/audio/AudioStatusText.h"
#include "platform/files/TakeFileWriter.h"
#include "sources/AudioHardware.h"

#include <algorithm>
#include <mutex>

namespace tolvane {
namespace {

// Formats channel numbers for error text, e.g. {1, 2} as "[1, 2]" and an empty list as "[]".
std::string bracketed(const std::vector<int>& channels) {
    std::string text = "[";
    for (std::size_t i = 0; i < channels.size(); ++i)
        text += (i ? ", " : "") + std::to_string(channels[i]);
    return text + "]";
}

std::vector<int> checkedSelection(const AudioDevice& device, std::int64_t total,
                                  std::optional<std::vector<int>> channels) {
    if (total < 1)
        throw CaptureError(device.name + " has no input channels");
    // With no channels asked for, a mono device gives {1} and any wider device gives the first
    // pair {1, 2}. Channel numbers are 1-based.
    std::vector<int> selection = channels.value_or(total == 1 ? std::vector<int>{1} : std::vector<int>{1, 2});
    // An empty selection fails as well. E.g. with total 2, {1, 3} throws naming channels 1 to 2
    // and [1, 3]. Duplicates pass this check.
    const bool inRange = !selection.empty() && std::all_of(selection.begin(), selection.end(),
                                                           [&](int c) { return c >= 1 && c <= total; });
    if (!inRange)
        throw CaptureError(device.name + " has input channels 1 to " + std::to_string(total) +
                           ", asked for " + bracketed(selection));
    return selection;
}

std::unique_ptr<TakeFileWriter> createFile(const std::filesystem::path& path, TakeFormat format, int channels,
                                           double sampleRate, std::optional<std::uint64_t> dataBytes) {
    try {
        // A writer error is rethrown as CaptureError with the path, the same type as the
        // constructor's other setup failures.
        return std::make_unique<TakeFileWriter>(path, format, channels, sampleRate, IOState::chunkFrames,
                                                dataBytes);
    } catch (const TakeFileWriter::Error& error) {
        throw CaptureError("cannot create " + path.string() + ": " + error.what());
    }
}

/** The message for a device that cannot be found, with the reason when it lies beyond the device. */
std::string notConnected(AudioSystem& audio, const std::string& uid) {
    // Asks the audio system about the UID again only to learn why it failed. The reason is
    // appended only when it is audioNoSoundServer.
    const AudioStatus why = audio.deviceForUID(uid).status();
    const std::string text = "device not connected: " + uid;
    return why == audioNoSoundServer ? text + " (" + audioStatusText(why) + ")" : text;
}

} // namespace

/**
    What a listener or a queued check holds instead of the capture itself: teardown clears it,
    and the lock lets teardown on another thread wait for a check that is already running.
    Recursive, because a callback run by a check may stop or release the capture.
*/
struct Capture::Guard {
    std::recursive_mutex mutex;
    // Null after teardown; it is read and written only while the mutex is held.
    Capture* capture;
};

Capture::Capture(const std::string& deviceUID, std::optional<std::vector<int>> channels,
                 std::optional<std::filesystem::path> fileURL, TakeFormat format, Executor& executor,
                 std::optional<std::uint64_t> dataBytes)
    : audio_(AudioSystem::shared()), executor_(executor), fileURL_(std::move(fileURL)) {
    // An unknown UID and a device that cannot be described both end in the same not-connected
    // error.
    const std::optional<AudioObjectID> id = AudioHardware::deviceID(deviceUID);
    auto described = id ? AudioHardware::describeWithStreams(*id) : std::nullopt;
    if (!described)
        throw CaptureError(notConnected(audio_, deviceUID));
    deviceID_ = *id;
    device_ = std::move(described->device);

    // The catalogue's reads serve as the capture's own: a sound server is asked once.
    channels_ = checkedSelection(device_, device_.inputChannels, std::move(channels));
    sampleRate_ = device_.sampleRate;
    io_ = std::make_unique<IOState>(audio_, described->inputStreamChannels, channels_);
    if (fileURL_) {
        file_ = createFile(*fileURL_, format, static_cast<int>(channels_.size()), sampleRate_, dataBytes);
        // The writer stays owned by file_. IOState gets a raw pointer, which closeFile clears
        // before the writer is closed and freed.
        io_->file = file_.get();
    }
}

Capture::Capture(const ProcessTap& tap, std::optional<std::vector<int>> channels,
                 std::optional<std::filesystem::path> fileURL, TakeFormat format, Executor& executor,
                 std::optional<std::uint64_t> dataBytes)
    : Capture(tap.aggregateUID(), std::move(channels), std::move(fileURL), format, executor, dataBytes) {}

Capture::~Capture() {
    // Teardown comes first, so the IO proc is stopped and destroyed before the file it writes to
    // is closed.
    teardown();
    closeFile();
}

void Capture::start() {
    if (running_)
        return;
    // A take needs no low latency, and large pieces cost the recorder far fewer wake-ups.
    const AudioLatency latency = fileURL_ ? AudioLatency::relaxed : AudioLatency::low;
    const AudioResult<AudioIOProcID> proc =
        audio_.createIOProc(deviceID_, &IOState::ioProc, io_.get(), latency);
    if (!proc) {
        procID_.reset();
        throw CaptureError("cannot create the IOProc: " + std::to_string(proc.status()));
    }
    procID_ = *proc;
    // Each start makes a new Guard. A guard cleared by an earlier teardown stays null for any old
    // work still queued, while the new listeners see this capture.
    guard_ = std::make_shared<Guard>();
    guard_->capture = this;
    // The listeners are added after the guard exists, because guarded() copies guard_ into each
    // callback.
    listen(AudioProperty::deviceIsAlive, &Capture::checkAlive);
    listen(AudioProperty::nominalSampleRate, &Capture::checkRate);
    // If the device fails to start, teardown destroys the IO proc and removes the listeners just
    // added before the error is thrown.
    if (const AudioStatus status = audio_.startDevice(deviceID_, *procID_); status != audioNoError) {
        teardown();
        throw CaptureError("cannot start " + device_.name + ": " + std::to_string(status));
    }
    running_ = true;
    // A rate change between opening and starting would otherwise go unnoticed.
    executor_.post(guarded(&Capture::checkRate));
}

void Capture::listen(AudioProperty property, void (Capture::*check)()) {
    const AudioResult<AudioListenerID> id =
        audio_.addPropertyListener(deviceID_, property, executor_, guarded(check));
    // A listener the audio system refuses is skipped without error. Only registered listeners are
    // kept for later removal.
    if (id)
        listeners_.push_back({property, *id});
}

Executor::Work Capture::guarded(void (Capture::*check)()) {
    // Each callback holds a share of the Guard, so the Guard outlives the Capture while work is
    // queued. The lock makes teardown wait for a check that is already running.
    return [guard = guard_, check] {
        std::lock_guard lock(guard->mutex);
        if (guard->capture != nullptr)
            (guard->capture->*check)();
    };
}

void Capture::checkAlive() {
    const AudioResult<bool> alive = audio_.isAlive(deviceID_);
    if (alive && *alive)
        return;
    // The flag is set before the callback, so stats() called from within the callback already
    // reports the loss.
    deviceLost_.store(true, std::memory_order_relaxed);
    // A copy: the callback may release this capture.
    if (Callback callback = onDeviceLost)
        callback();
}

void Capture::checkRate() {
    const AudioResult<bool> alive = audio_.isAlive(deviceID_);
    // This check judges only a live device's rate; a dead device is left to checkAlive.
    if (!alive || !*alive)
        return;
    // A rate that cannot be read counts as 0, which differs from any nonzero recorded rate and so
    // reports a change.
    if (audio_.nominalSampleRate(deviceID_).valueOr(0) == sampleRate_)
        return;
    // exchange lets the callback fire at most once per capture, even when several checks see the
    // new rate.
    if (rateChanged_.exchange(true, std::memory_order_relaxed))
        return;
    if (Callback callback = onRateChanged)
        callback();
}

void Capture::teardown() {
    // Clearing the pointer under the lock waits out any check in progress. The recursive mutex
    // lets this run from inside such a check's callback on the same thread.
    if (guard_) {
        std::lock_guard lock(guard_->mutex);
        guard_->capture = nullptr;
    }
    guard_.reset();
    if (procID_) {
        // A proc that was created but never started, as after a failed startDevice, is destroyed
        // without a stop.
        if (running_)
            audio_.stopDevice(deviceID_, *procID_);
        audio_.destroyIOProc(deviceID_, *procID_);
        procID_.reset();
        running_ = false;
    }
    // Listeners are removed even when no proc exists, and the list is emptied, so a second
    // teardown does nothing.
    for (const Listener& listener : listeners_)
        audio_.removePropertyListener(deviceID_, listener.property, listener.id);
    listeners_.clear();
}

void Capture::closeFile() {
    if (!file_)
        return;
    // The callback's pointer is cleared first, so no write reaches a closed writer. The writer's
    // failed writes are then added to the shared count, so stats() still reports them after file_
    // is gone.
    io_->file = nullptr;
    file_->close();
    io_->writeErrors.fetch_add(file_->failedWrites(), std::memory_order_relaxed);
    file_.reset();
}

CaptureStats Capture::stop() {
    teardown();
    if (file_) {
        closeFile();
        // The frame count is read back by path after closing, so it reflects the finished file.
        if (fileURL_)
            finishedFileFrames_ = TakeFileWriter::frameCount(*fileURL_);
    }
    return stats();
}

CaptureStats Capture::stats() const {
    const IOState& io = *io_;
    CaptureStats stats;
    stats.sampleRate = sampleRate_;
    stats.channels = static_cast<std::int64_t>(channels_.size());
    stats.frames = io.frames.load(std::memory_order_relaxed);
    stats.discontinuities = io.discontinuities.load(std::memory_order_relaxed);
    stats.lostFrames = io.lostFrames.load(std::memory_order_relaxed);
    stats.overflowFrames = io.overflowFrames.load(std::memory_order_relaxed);
    // Both spans stay unset for a zero rate, and the host span also stays unset unless the last
    // host time is later than the first. E.g. 96000 frames before the last buffer at 48000 Hz give
    // an audioSpan of 2 s.
    if (sampleRate_ > 0)
        stats.audioSpan =
            static_cast<double>(io.framesBeforeLast.load(std::memory_order_relaxed)) / sampleRate_;
    const std::uint64_t first = io.firstHostTime.load(std::memory_order_relaxed);
    const std::uint64_t last = io.lastHostTime.load(std::memory_order_relaxed);
    if (last > first) {
        const HostTimebase timebase = audio_.hostTimebase();
        // Host ticks become nanoseconds by numer/denom and then seconds; e.g. 3e9 ticks with a 1/1
        // timebase give 3 s.
        stats.hostSpan = static_cast<double>(last - first) * timebase.numer / timebase.denom / 1e9;
    }
    stats.peak = io.topPeak.load();
    stats.deviceLost = deviceLost_.load(std::memory_order_relaxed);
    stats.sampleRateChanged = rateChanged_.load(std::memory_order_relaxed);
    if (fileURL_)
        stats.writeErrors =
            io.writeErrors.load(std::memory_order_relaxed) + (file_ ? file_->failedWrites() : 0);
    // Set only by stop() after it has closed a file.
    stats.fileFrames = finishedFileFrames_;
    stats.clockChecked = io.clockChecked.load(std::memory_order_relaxed);
    stats.steadyTone = io.steadyTone();
    stats.droppedCallbacks = io.droppedCallbacks.load(std::memory_order_relaxed);
    return stats;
}

float Capture::takeBlockPeak() {
    return io_->blockPeak.take();
}

Capture::ChannelPeaks Capture::takeChannelPeaks() {
    const float left = io_->leftPeak.take();
    const float right = io_->rightPeak.take();
    // A capture of one channel reports its left peak on both sides.
    return {left, channels_.size() >= 2 ? right : left};
}

bool Capture::fileLimitReached() const {
    // False when there is no file, including after closeFile.
    return file_ && file_->limitReached();
}

} // namespace tolvane
